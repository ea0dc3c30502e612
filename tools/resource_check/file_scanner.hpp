// The names that resource files ask for in their turn: a layout's sheets, pictures, nested layouts,
// particle files and fonts (also the pictures its timeline shows) and the texts of its labels and
// buttons; a sheet's frame files; a particle file's picture.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tools/resource_check/want.hpp"

namespace rescheck {

// A button of a layout whose title comes from the game's texts, with what its title is drawn in.
struct LayoutButton {
    std::string origin;   // "res/DialogEnd.csb: DialogEnd/btnRetry"
    std::string titleKey;
    std::string font;     // "res/font_bold.fnt"
    float size = 0;       // the title's point size
    std::string picture;  // the button's normal picture: the title stands on it, scaled with it
};

class FileScanner {
public:
    // name is the resource name ("res/DialogEnd.csb"), text the file's content. A file that does
    // not read gives a single want that cannot be met, with the reason as its kind of name.
    // The names of every node of a layout, its root's too; none when it does not read.
    static std::vector<std::string> layoutNodeNames(const std::string& text);
    static std::vector<Want> layoutWants(const std::string& name, const std::string& text, std::string* error);
    // Its buttons titled from the game's texts; none when it does not read.
    static std::vector<LayoutButton> layoutButtons(const std::string& name, const std::string& text);
    static std::vector<Want> propertyListWants(const std::string& name, const std::string& text, std::string* error);
    // The frames of a sprite sheet with the picture file of each (empty for a frame of the sheet's
    // own picture); none when the file is not a sheet.
    static std::vector<std::pair<std::string, std::string>> sheetFrames(const std::string& text);
};

}  // namespace rescheck
