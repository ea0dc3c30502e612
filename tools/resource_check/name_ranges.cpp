#include "tools/resource_check/name_ranges.hpp"

#include <cstdio>

namespace rescheck {

namespace {

struct Row {
    const char* format;      // as written in the code; pieces as "prefix\t.ext"
    const char* expansion;   // the printf format the code fills in
    int first, last;         // the numbers, when fixed
    const char* storyArray;  // or 1 to the length of this story array
};

const Row kRows[] = {
    {"tmitter_icon_%02d.png", "tmitter_icon_%02d.png", 0, 0, "name"},        // followers
    {"chara_%02d.png", "chara_%02d.png", 0, 0, "name"},                      // profile portraits
    {"chara_name_%02d.png", "chara_name_%02d.png", 0, 0, "name"},            // profile name plates
    {"home_icon_%02d.png", "home_icon_%02d.png", 0, 0, "name"},              // home pages
    {"cover_%02d.png", "cover_%02d.png", 0, 0, "name"},
    {"mobu_icon_%02d.png", "mobu_icon_%02d.png", 0, 0, "name_mob"},          // mobs 11 to 19
    {"vesk_icon_%02d.png", "vesk_icon_%02d.png", 0, 0, "tmeet_ad"},          // promotion accounts
    {"news%02d.png", "news%02d.png", 0, 0, "news"},                          // news articles
    {"tmitter_icon_my_%02d.png", "tmitter_icon_my_%02d.png", 1, 6, nullptr},  // the player's six icons
    {"myicon_big_%02d.png", "myicon_big_%02d.png", 1, 6, nullptr},
    {"res/FireEnding%02d.csb", "res/FireEnding%02d.csb", 1, 6, nullptr},     // followers 1 to 6 can flame
    {"FireEnding%02d.csb", "res/FireEnding%02d.csb", 1, 6, nullptr},
    {"effect_\t.png", "effect_%02d.png", 1, 3, nullptr},                     // cool, warm, inflame
};

}  // namespace

std::optional<std::vector<std::string>> NameRanges::expand(const std::string& format, const eng::Value& story) {
    for (const Row& r : kRows) {
        if (format != r.format) continue;
        int first = r.first, last = r.last;
        if (r.storyArray) {
            first = 1;
            last = int(story[r.storyArray].size());
        }
        std::vector<std::string> names;
        for (int n = first; n <= last; ++n) {
            char name[128];
            std::snprintf(name, sizeof name, r.expansion, n);
            names.push_back(name);
        }
        return names;
    }
    return std::nullopt;
}

std::vector<int> NameRanges::computedSounds() {
    std::vector<int> numbers;
    for (int n = 1; n <= 9; ++n) numbers.push_back(n);    // the music of the screens and scenes
    for (int n = 20; n <= 29; ++n) numbers.push_back(n);  // every effect, 25 to 27 by a reply's heat
    return numbers;
}

}  // namespace rescheck
