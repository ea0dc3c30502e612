// A valid story changed in a few places: the input is a list of edits, each a path into the story
// (one byte per level picks a child) and a change at its end (removed, retyped, emptied, grown,
// given an extreme number or a hostile text). The check must answer every such story, and one it
// passes must answer every lookup a tmeet code can make.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>

#include "engine/log.hpp"
#include "engine/plist.hpp"
#include "state/story_check.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"

namespace {

struct Bytes {
    const uint8_t* p;
    size_t left;
    bool more() const { return left > 0; }
    uint8_t next() {
        if (!left) return 0;
        --left;
        return *p++;
    }
};

eng::Value replacement(Bytes& in) {
    switch (in.next() % 12) {
    case 0: return eng::Value();
    case 1: return eng::Value(-1);
    case 2: return eng::Value(int64_t(in.next()) * 7);
    case 3: return eng::Value(std::numeric_limits<int64_t>::max());
    case 4: return eng::Value(std::numeric_limits<double>::quiet_NaN());
    case 5: return eng::Value(1e300);
    case 6: return eng::Value("%s%s%n%d");
    case 7: return eng::Value("../../etc/passwd");
    case 8: return eng::Value(eng::ValueArray{});
    case 9: return eng::Value(eng::ValueMap{});
    case 10: return eng::Value(true);
    default: return eng::Value(std::string(size_t(in.next()) * 64, 'x'));
    }
}

// One byte per level walks down into a map (by key order) or an array; the change lands where the
// walk stops.
void edit(eng::Value& at, Bytes& in, int depth) {
    uint8_t b = in.next();
    bool descend = (b & 0x80) && depth < 8 && at.size() > 0;
    if (descend && at.isMap()) {
        auto& map = at.mutableMap();
        auto it = map.begin();
        std::advance(it, (b & 0x7f) % map.size());
        if ((b & 0x7f) == 0x7f) {
            map.erase(it);  // a key gone
            return;
        }
        edit(it->second, in, depth + 1);
        return;
    }
    if (descend && at.isArray()) {
        auto& array = at.mutableArray();
        size_t i = (b & 0x7f) % array.size();
        switch (in.next() % 4) {
        case 0: array.erase(array.begin() + long(i)); return;
        case 1: array.push_back(array[i]); return;
        case 2: array.resize(i); return;
        default: edit(array[i], in, depth + 1); return;
        }
    }
    at = replacement(in);
}

// Every class of code with small ids: a passing story must answer each with an element or Null.
void lookUpCodes(const eng::Value& story) {
    for (int cls = 0; cls <= 10; ++cls)
        for (int chara : {0, 1, 6, 7, 8, 11, 19, 20})
            for (int id : {0, 1, 2, 99})
                (void)state::storyEntry(story, state::buildTmeetCode("01/01", chara, cls, id, id, 1, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const eng::Value story = [] {
        eng::setLogQuiet(true);
        auto r = eng::readPlistFile(TM_FUZZ_STORY);
        if (!r.ok() || !state::checkStory(r.value).empty()) std::abort();  // the seed must pass
        return r.value;
    }();
    eng::Value changed = story;
    Bytes in{data, size};
    for (int edits = 0; in.more() && edits < 16; ++edits) edit(changed, in, 0);
    if (state::checkStory(changed).empty()) lookUpCodes(changed);
    return 0;
}
