/*
 * Generates a synthetic save as a list of typed key and value texts, then stores it. The fixed
 * flags come first and the remaining room is shared between threads and timeline, with
 * timeLineLength() deciding the split for entries() and for callers alike. The same count gives
 * the same entries, as nothing is random.
 */
#include "bench/support/save_shape.hpp"

#include <algorithm>
#include <cstdint>

#include "state/keys.hpp"
#include "state/tmeet_code.hpp"

namespace bench {

namespace {

constexpr int kFollowers = 7;
constexpr int64_t kStart = 1767225600;

// Yields 81 entries: 9 general ones, 9 for each of the 7 followers and 9 mob releases. Odd
// followers have their flags set, even ones cleared.
std::vector<SaveEntry> flagsAndCounters() {
    using T = SaveEntry::Type;
    std::vector<SaveEntry> out = {
        {"tutorial_end", "1", T::Bool},   {"show_opening", "1", T::Bool},  {"tl_tmeet_time", "30", T::Int},
        {"time_line_index", "0", T::Int}, {"user_name", "炎", T::Text},    {"user_id", "homu_homu", T::Text},
        {"user_icon", "1", T::Int},       {"bgm_on", "1", T::Bool},        {"background_time", "1767225600", T::Int},
    };
    for (int f = 1; f <= kFollowers; ++f) {
        std::string n = std::to_string(f);
        for (const char* flag : {"follower_release", "follower_add_talklist", "follower_clear", "follower_fire",
                                 "follower_show_news", "follower_profile_dialog"})
            out.push_back({flag + n, f % 2 ? "1" : "0", T::Bool});
        out.push_back({"follower_fire_gauge" + n, "42.5", T::Float});
        out.push_back({"reply_time" + n, "3", T::Int});
        out.push_back({"reply_line_index" + n, "0", T::Int});
    }
    for (int m = 11; m <= 19; ++m) out.push_back({"mob_follower_release" + std::to_string(m), "1", T::Bool});
    return out;
}

// Follows the same cycle as the thread keys, so a thread post's code names the follower whose
// thread holds it. For i = 15 that is follower 2, at 450 seconds after the start.
std::string code(int i) {
    int chara = 1 + i % kFollowers;
    return state::buildTmeetCode("01/01", chara, i % 11, i % 100, i % 1000, 1, kStart + 30 * int64_t(i));
}

}  // namespace

std::string SaveShape::timeLineKey(int position) { return "time_line" + std::to_string(position); }

// A fifth of what is not flags is threads, the rest timeline.
int SaveShape::timeLineLength(int count) {
    // For a count of 1081, 1000 entries are left after the flags: 800 timeline and 200 threads. A
    // count below 81 leaves none.
    int lists = std::max(0, count - int(flagsAndCounters().size()));
    return lists - lists / 5;
}

std::vector<SaveEntry> SaveShape::entries(int count) {
    std::vector<SaveEntry> out = flagsAndCounters();
    int timeLine = timeLineLength(count);
    int threads = std::max(0, count - int(out.size()) - timeLine);
    for (int i = 0; i < threads; ++i) {
        int f = 1 + i % kFollowers, position = i / kFollowers;
        out.push_back({"reply_line" + std::to_string(f) + "_" + std::to_string(position), code(i),
                       SaveEntry::Type::Text});
    }
    for (int i = 0; i < timeLine; ++i) out.push_back({timeLineKey(i), code(i), SaveEntry::Type::Text});
    // The counters were written as 0 and must match the lists just added. With 200 thread posts
    // each reply index becomes 28, rounded down, though followers 1 to 4 hold 29.
    for (auto& e : out) {
        if (e.key == "time_line_index") e.text = std::to_string(timeLine);
        if (e.key.rfind("reply_line_index", 0) == 0) e.text = std::to_string(threads / kFollowers);
    }
    // Only ever shortens: a count below the number of flags cuts them off, and a negative one
    // gives an empty list.
    out.resize(std::min(out.size(), size_t(std::max(count, 0))));
    return out;
}

void SaveShape::write(eng::Store& store, const std::vector<SaveEntry>& entries) {
    for (const auto& e : entries) {
        switch (e.type) {
        case SaveEntry::Type::Bool: store.setBool(e.key, e.text == "1"); break;
        case SaveEntry::Type::Int: store.setInt(e.key, std::stoi(e.text)); break;
        case SaveEntry::Type::Float: store.setFloat(e.key, std::stof(e.text)); break;
        case SaveEntry::Type::Text: store.setString(e.key, e.text); break;
        }
    }
    store.flush();
}

}  // namespace bench
