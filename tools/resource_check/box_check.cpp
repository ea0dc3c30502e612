/*
 * Measures texts with the game's own label class and words the first overflow found as a sentence.
 * Labels measure at the authored size, so each check scales the result to points before comparing
 * it with the button. A choice may wrap, so its unbreakable words are tested first and its height
 * second; a title has one line and only its width counts.
 */
#include "tools/resource_check/box_check.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/char_class.hpp"
#include "engine/font.hpp"
#include "engine/label.hpp"
#include "frame/choice_box.hpp"

namespace rescheck {

namespace {

constexpr float kAuthoredSize = 50;  // the size the label faces are laid out at
constexpr const char* kFace = "res/font.fnt";

std::string points(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

float drawnWidth(const std::string& text, float scale) {
    return eng::Label::createWithBMFont(kFace, text)->getContentSize().width * scale;
}

// A word of Latin letters is never broken inside; Chinese breaks between any two letters.
bool breaksInside(const std::string& word) {
    std::u32string codes = eng::decodeUtf8(word);
    return std::any_of(codes.begin(), codes.end(), eng::isChineseOrJapanese);
}

}  // namespace

std::optional<std::string> choiceOverflow(const std::string& text) {
    using namespace choice_box;
    const float scale = kTextSize / kAuthoredSize;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        float width = drawnWidth(word, scale);
        // The line count below would not show a word wider than its line, so each word is measured
        // alone first. One Chinese or Japanese letter in a word is enough to pass it over.
        if (!breaksInside(word) && width > kWidth)
            return "the word \"" + word + "\" is " + points(width) + " points wide: cut on a button " + points(kWidth) +
                   " wide";
    }
    auto label = eng::Label::createWithBMFont(kFace, text);
    // The label wraps in authored units, so the button's width is divided by the scale: at 0.5,
    // 200 points become 400.
    label->setMaxLineWidth(kWidth / scale);
    label->setLineHeight(kLineHeight);
    float height = float(label->getLineCount()) * kLineHeight * scale;
    if (height > kHeight)
        return "its " + std::to_string(label->getLineCount()) + " lines stand " + points(height) + " points high on a button " +
               points(kHeight) + " high";
    return std::nullopt;
}

std::optional<std::string> titleOverflow(const std::string& title, const std::string& font, float size, float width) {
    constexpr float kMargin = 8;  // kept free at each end of the button
    float drawn = eng::Label::createWithBMFont(font, title)->getContentSize().width * size / kAuthoredSize;
    // With 8 free at each end, a width of 200 leaves 184, and a title of exactly 184 still fits.
    if (drawn <= width - 2 * kMargin) return std::nullopt;
    return "the title is " + points(drawn) + " points wide on a button " + points(width) + " wide";
}

float pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return 0;
    // Bytes 16 to 19 hold the width, highest byte first: 0, 0, 1, 64 give 320. The casts keep a
    // top byte of 128 or more out of an int's sign bit.
    return float(uint32_t(head[16]) << 24 | uint32_t(head[17]) << 16 | uint32_t(head[18]) << 8 | uint32_t(head[19]));
}

}  // namespace rescheck
