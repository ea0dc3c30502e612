/*
 * Puts the story's words into the labels of a layout that is already loaded. Each fill function
 * pairs label paths with texts looked up through the state helpers and hands them to setWords,
 * while numbered makes the paths that run in a series. Nothing is kept between calls.
 */
#include "story/ending_words.hpp"

#include <cstdio>
#include <string>

#include "engine/label.hpp"
#include "engine/node_path.hpp"
#include "state/game_texts.hpp"
#include "state/story_data.hpp"

namespace story {

namespace {

// The end roll names the cast of followers 1 to 6: follower 7 arrives after it.
constexpr int kCastOnEndRoll = 6;

void setWords(const eng::NodePtr& root, const std::string& path, const std::string& words) {
    // A node that is found but is not a label casts to null and keeps what it shows.
    if (auto label = std::dynamic_pointer_cast<eng::Label>(eng::requireNode(root, path))) label->setString(words);
}

std::string numbered(const char* format, int n) {
    // The longest result here, "nodeRoll/labelCastId06", takes 23 bytes with its terminator;
    // snprintf would cut a longer path at 47 characters.
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

}  // namespace

void fillFireEndingCard(const eng::NodePtr& root, const eng::Value& settings, int follower) {
    std::string name = state::followerName(settings, follower);
    setWords(root, "spriteCard/labelName", name);
    setWords(root, "spriteCard/labelId", state::followerAccountId(settings, follower));
    setWords(root, "spriteCard/labelPost", state::fireEndPost(settings, follower));
    setWords(root, "labelCaption", state::gameTextFormat("fire_end.caption", name));
}

void fillEndRollCast(const eng::NodePtr& root, const eng::Value& settings) {
    for (int f = 1; f <= kCastOnEndRoll; ++f) {
        setWords(root, numbered("nodeRoll/labelCast%02d", f), state::followerName(settings, f));
        setWords(root, numbered("nodeRoll/labelCastId%02d", f), state::followerAccountId(settings, f));
    }
}

// The last page holds the closing line beside the game's "tap" hint.
void fillTrueEndingPages(const eng::NodePtr& root, const eng::Value& settings) {
    for (int page = 0; page + 1 < state::kTrueEndPages; ++page)
        setWords(root, numbered("oda_clear_text_%02d", page), state::trueEndPage(settings, page));
    // This path is fixed at 04 while the loop follows kTrueEndPages: with 5 pages the loop fills
    // 00 to 03 and page 4 lands here, so a new page count needs a new path too.
    setWords(root, "oda_clear_text_04/labelThanks", state::trueEndPage(settings, state::kTrueEndPages - 1));
}

}  // namespace story
