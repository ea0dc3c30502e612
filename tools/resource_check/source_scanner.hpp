// The resource names written in the game's sources: every string literal that names a picture, a
// layout, a property list, a font or a sound file, every name built with a number ("%02d", or a
// prefix and an extension joined around a number), every sound number played and every node name
// the code looks up in a layout.
#pragma once
#include <string>
#include <vector>

namespace rescheck {

struct Literal {
    std::string text;
    int line = 0;
};

struct SourceName {
    enum class Form {
        Plain,   // "res/DialogEnd.csb"
        Format,  // "chara_%02d.png"
        Pieces,  // twoDigitName("effect_", n, ".png"): the text is "effect_" + "\t" + ".png"
        Sound,   // playSE(20): the text is the number
        Node,    // requireNode(panel, "bg/btnClose"): one step of the path, "btnClose"
    };
    Form form = Form::Plain;
    std::string text;
    int line = 0;
};

class SourceScanner {
public:
    // The string literals of C++ source, comments left out, with the lines they start on.
    static std::vector<Literal> literals(const std::string& source);
    // The resource names among them, and the sound numbers played with literal numbers.
    static std::vector<SourceName> names(const std::string& source);

    static bool isResourceName(const std::string& text);  // a file name with a resource extension

private:
    static void addNodeNames(const std::string& source, std::vector<SourceName>& out);
};

}  // namespace rescheck
