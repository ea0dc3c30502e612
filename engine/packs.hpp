// The game's files that arrive after it has started. On the desktop every file is there from the
// start. The browser's page streams them in packs (web/packs.js): the first frame's before the
// game runs, the start's behind the first screens, and some only when the game asks for one of
// their files. The game reads a file only once its pack has arrived: the start's files after
// startReady(), a file asked for with need() once arrivals() has moved and it exists.
#pragma once
#include <string>

namespace eng::packs {

bool startReady();       // every file of the start has arrived
float startProgress();   // how much of the start's bytes has arrived, 0 to 1
void need(const std::string& path);  // fetch the pack that holds the file, once
int arrivals();          // goes up with every pack that arrives

}  // namespace eng::packs
