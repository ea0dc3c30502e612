#include "state/time_line_index.hpp"

#include <algorithm>

#include "state/keys.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

namespace state {

namespace {

constexpr const char* kFamily = "time_line";  // the entries "time_line%d"
constexpr size_t kStoresKept = 4;             // a game has one; tests and benchmarks open several

// One index per store, the most recently used last. A store opened where a closed one was never
// matches its revisions, so an index left behind is rebuilt rather than trusted.
std::vector<std::pair<const eng::Store*, TimeLineIndex>>& indexes() {
    static std::vector<std::pair<const eng::Store*, TimeLineIndex>> all;
    return all;
}

TimeLineIndex* find(const eng::Store& store) {
    for (auto& [s, index] : indexes())
        if (s == &store) return &index;
    return nullptr;
}

}  // namespace

const TimeLineIndex& TimeLineIndex::of(const eng::Store& store) {
    TimeLineIndex* index = find(store);
    if (!index) {
        auto& all = indexes();
        if (all.size() >= kStoresKept) all.erase(all.begin());
        index = &all.emplace_back(&store, TimeLineIndex{}).second;
    }
    if (!index->current(store)) index->rebuild(store);
    return *index;
}

void TimeLineIndex::appended(const eng::Store& store, int position, const std::string& code, uint64_t before) {
    TimeLineIndex* index = find(store);
    if (!index || index->mRevision != before || position != index->size()) return;
    index->add(position, code);
    index->mRevision = store.familyRevision(kFamily);
}

// Up to date: no entry written behind its back, and the count is the one it has read to.
bool TimeLineIndex::current(const eng::Store& store) const {
    return mRevision == store.familyRevision(kFamily) && size() == timeLineCount(store);
}

void TimeLineIndex::rebuild(const eng::Store& store) {
    mPostSec.clear();
    mLows.clear();
    mByChara.clear();
    for (int p = 0, n = timeLineCount(store); p < n; ++p) add(p, get(store, keys::timeLine(p)));
    mRevision = store.familyRevision(kFamily);
}

void TimeLineIndex::add(int position, const std::string& code) {
    int64_t sec = getTmeetPostSec(code);
    mPostSec.push_back(sec);
    while (!mLows.empty() && mPostSec[size_t(mLows.back())] >= sec) mLows.pop_back();
    mLows.push_back(position);
    if (int chara = getCharaId(code); chara != 0) mByChara[chara][getTmeetNo(code)].push_back(position);
}

int TimeLineIndex::newestPostedBefore(int64_t time) const {
    // mLows rises in post time: the last of them posted before `time`.
    auto after = std::partition_point(mLows.begin(), mLows.end(), [&](int p) { return mPostSec[size_t(p)] < time; });
    return after == mLows.begin() ? -1 : *(after - 1);
}

const TimeLineIndex::Numbers& TimeLineIndex::postsOf(int chara) const {
    static const Numbers none;
    auto it = mByChara.find(chara);
    return it == mByChara.end() ? none : it->second;
}

}  // namespace state
