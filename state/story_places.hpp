// Story findings named as editors and CI read them: `my.plist:120:9: error: "branch"[2][5][1]:
// no "tmeet" [TS0005]`, the file's line and column first, then the path into the story as the
// value-only checks write it. Places come from the file's text, read again only when there is
// something to report, so a sound story costs nothing more.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/plist.hpp"
#include "state/story_check.hpp"

namespace state {

struct PlacedFinding {
    StoryFinding finding;
    std::optional<eng::TextPlace> place;  // none: about the file as a whole
};

// Each finding placed at the element its path names in the file's text; a path the text does not
// hold as written (a member that is missing) is placed at the nearest element around it.
std::vector<PlacedFinding> placeFindings(const std::vector<StoryFinding>& findings, const std::string& text);

// Why the text is no story at all (not XML, not a property list), placed where the reading stopped.
PlacedFinding unreadableStory(const eng::PlistResult& parsed, const std::string& text);
PlacedFinding storyNotFound();
// A story file of `bytes` that is too large to be read; none when its size is fine.
std::optional<PlacedFinding> storyTooLarge(uintmax_t bytes);

// `file:line:col: error: path: what [TS0005]` (`warning:` for a warning), `file: error: …`
// without a place.
std::string placedMessage(const PlacedFinding& f, const std::string& file);

}  // namespace state
