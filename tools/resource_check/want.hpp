// One resource name that the game loads (or a text it shows), what it must be, and who asks for it.
#pragma once
#include <string>

namespace rescheck {

enum class Kind {
    Picture,  // a sprite frame of a loaded sheet, or else a picture file
    File,     // a file on the search path (a layout, a sheet, a particle file, a font, a sound)
    Sound,    // a number of "sounds.plist"
    Words,    // a text the game shows: every letter of it must be in the labels' font
    Node,     // a node name the code looks up: some layout must have a node of that name
};

struct Want {
    std::string name;
    Kind kind = Kind::File;
    std::string origin;  // "frame/dialogs.cpp:280", "res/DialogEnd.csb: btnClose normal"
};

}  // namespace rescheck
