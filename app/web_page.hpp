// The game as a browser page: the page's loop, its visibility as the game's background and
// foreground, the save kept in the browser's storage, a restart as a reload, and what a script
// hands to the page that runs it (its exit status, its pictures).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "script/script_runner.hpp"
#include "app/session.hpp"

namespace app::web {

// Hands the started game to the page's loop, which owns it from here; returns at once.
void play(std::unique_ptr<Session> session);

// Keeps the save, then loads the page anew to play the rest of the script on the same save, at
// the same point of the wall clock and the random source.
void restartPage(const std::vector<std::string>& rest);

// The edition the browser's languages ask for ("en", "zh-Hant"), as the page read them.
std::string browserLanguage();

// The page speaks the language the game plays in (its lang and the words it shows around the game).
void showLanguage(const std::string& code);

// The page's forms of script lines: "shot NAME" hands the picture to the page.
void addPageCommands(ScriptRunner& runner);

}  // namespace app::web
