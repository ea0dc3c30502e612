// The keys of a save after a long game, as many as asked for: the run and follower flags and
// counters first, then the seven threads and the timeline, whose tmeet codes make up nearly all
// of a save that has grown large.
#pragma once
#include <string>
#include <vector>

#include "engine/store.hpp"

namespace bench {

struct SaveEntry {
    enum class Type { Bool, Int, Float, Text };
    std::string key;
    std::string text;  // the value as text; read as a number or boolean by its type
    Type type;
};

class SaveShape {
public:
    static std::vector<SaveEntry> entries(int count);
    static void write(eng::Store& store, const std::vector<SaveEntry>& entries);  // and flushes once
    static std::string timeLineKey(int position);  // "time_line%d"
    static int timeLineLength(int count);          // how many timeline entries entries(count) holds
};

}  // namespace bench
