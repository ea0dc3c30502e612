// A name made of a format with one number in it: "chara_%02d.png" with 3 is "chara_03.png". The
// game's picture, layout and timeline names are built this way.
#pragma once
#include <cstdio>
#include <string>

inline std::string formatName(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}
