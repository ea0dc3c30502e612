// Tmeet codes from the store are text anyone could have edited: every parser answers any text,
// reads nothing past it, and a code built from fields gives back the same fields.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "engine/log.hpp"
#include "engine/plist.hpp"
#include "engine/store.hpp"
#include "state/tmeet_code.hpp"

namespace {

// The few store reads the predicates make, from memory.
class MemoryStore final : public eng::Store {
public:
    // Booleans and integers share one map, so a key set with setBool reads back through getInt as
    // 0 or 1, and erase drops it for both.
    bool getBool(const std::string& k, bool def) const override { return mInts.count(k) ? mInts.at(k) != 0 : def; }
    int getInt(const std::string& k, int def) const override { return mInts.count(k) ? mInts.at(k) : def; }
    // Goes through int both ways, so fractions are cut off: a default of 0.5 for an absent key
    // comes back as 0.
    float getFloat(const std::string& k, float def) const override { return float(getInt(k, int(def))); }
    std::string getString(const std::string&, const std::string& def) const override { return def; }
    bool has(const std::string& k) const override { return mInts.count(k) > 0; }
    void setBool(const std::string& k, bool v) override { mInts[k] = v; }
    void setInt(const std::string& k, int v) override { mInts[k] = v; }
    void setFloat(const std::string& k, float v) override { mInts[k] = int(v); }
    void setString(const std::string&, const std::string&) override {}
    void erase(const std::string& k) override { mInts.erase(k); }
    bool flush() override { return true; }
    std::string lastError() const override { return ""; }
    std::vector<std::pair<std::string, std::string>> dump() const override { return {}; }

private:
    std::map<std::string, int> mInts;
};

// Results cast to void are only checked for not crashing, while the five numeric fields must also
// be 0 when isWholeCode turns the text down.
void parseAnything(const std::string& code, const eng::Store& store, const eng::Value& story) {
    (void)state::getTlDate(code);
    (void)state::getTmeetNo(code);
    int values[] = {state::getCharaId(code), state::getClassId(code), state::getBranchId(code),
                    state::getTmeetIndex(code), state::getViewFlag(code)};
    (void)state::getTmeetPostSec(code);
    if (!state::isWholeCode(code))
        for (int v : values)
            if (v != 0) std::abort();  // not a code: nothing read
    (void)state::isScorvane(store, story, code);
    (void)state::isAfterFollowerReset(store, code);
    (void)state::withdrawnCode(code);
}

void roundTrip(const uint8_t* data, size_t size) {
    // Eight bytes cover the highest index read below and fill all of sec.
    if (size < 8) return;
    // The remainders keep the first three fields in 0 to 99 and index in 0 to 999: bytes 4 and 1
    // make 1025, which gives index 25.
    int chara = data[0] % 100, cls = data[1] % 100, branch = data[2] % 100, index = (data[3] << 8 | data[4]) % 1000;
    int view = data[5] % 2;
    int64_t sec = 0;
    // These bytes also feed the fields above, so the seconds vary together with them.
    std::memcpy(&sec, data, std::min<size_t>(size, 8));
    // Clears the sign bit, so eight 0xFF bytes give the largest int64_t instead of -1.
    sec &= std::numeric_limits<int64_t>::max();
    std::string code = state::buildTmeetCode("12/31", chara, cls, branch, index, view, sec);
    if (state::getCharaId(code) != chara || state::getClassId(code) != cls || state::getBranchId(code) != branch ||
        state::getTmeetIndex(code) != index || state::getViewFlag(code) != view || state::getTmeetPostSec(code) != sec ||
        state::getTlDate(code) != "12/31")
        std::abort();
    // Must hold for both values of view, not just when it was 1.
    if (state::getViewFlag(state::withdrawnCode(code)) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const eng::Value story = [] {
        eng::setLogQuiet(true);
        return eng::readPlistFile(TM_FUZZ_STORY).value;
    }();
    // Built on the first run and handed on as const, so one input can't change what the next one
    // reads.
    static MemoryStore store = [] {
        MemoryStore s;
        // Followers 1, 3, 5 and 7 get true, the others false, so both answers are present.
        for (int f = 1; f <= 7; ++f) s.setBool("follower_fire_now" + std::to_string(f), f % 2 == 1);
        s.setInt("follower_init_time3", 1767225600);
        return s;
    }();
    // The same bytes serve twice, as raw text and then as field values; passing the size keeps
    // zero bytes inside the text.
    parseAnything(std::string(reinterpret_cast<const char*>(data), size), store, story);
    roundTrip(data, size);
    return 0;
}
