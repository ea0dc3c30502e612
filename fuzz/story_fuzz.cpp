// Any bytes as the story file: the reader and the whole-file check answer every input with a value
// or a list of problems, never a crash, a hang or a read out of bounds. A story that passes the
// check has every lookup the screens make by follower answering.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log.hpp"
#include "engine/plist.hpp"
#include "state/story_check.hpp"
#include "state/story_data.hpp"

namespace {

// What a passing story promises whatever its content: the per-follower texts are there.
void lookUpEverything(const eng::Value& story) {
    for (int f = 1; f <= 7; ++f) {
        if (!state::firstTmeet(story, f).isMap()) std::abort();
        (void)state::followerName(story, f);
        (void)state::formatStoryText(state::noticeFormat(story), state::followerAccountId(story, f));
    }
    for (int m = 11; m <= 19; ++m) (void)state::mobName(story, m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogQuiet(true);
    eng::PlistResult parsed = eng::parsePlist(std::string(reinterpret_cast<const char*>(data), size));
    if (!parsed.ok()) {
        if (!parsed.value.isNull()) std::abort();  // a failed read hands nothing on
        return 0;
    }
    if (state::checkStory(parsed.value).empty()) lookUpEverything(parsed.value);
    return 0;
}
