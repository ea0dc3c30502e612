// The talk list's rows, rebuilt by the talk list screen at set-up and by an answer that arrives
// while it shows (frame/reply_bar.cpp): the frame's own work, like every list of posts.
#include <utility>
#include <vector>

#include "engine/ui_list_view.hpp"
#include "frame/common.hpp"
#include "frame/tl_layout.hpp"
#include "state/keys.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

using namespace state;

namespace {
constexpr int kFollowers = 7;
}  // namespace

// One row per follower in the talk list, made from the follower's newest line; the newest rows
// first. The exchange order decides between equal post times: [a, b, c] at 5, 5, 7 gives [c, b, a].
void Common::reloadTalkList() {
    if (!mMainList) return;
    mMainList->removeAllItems();
    std::vector<TlLayoutPtr> rows;
    for (int f = 1; f <= kFollowers; ++f) {
        if (!get(*mStore, keys::followerRelease(f)) || !get(*mStore, keys::followerAddTalklist(f))) continue;
        for (int i = state::replyLineCount(*mStore, f) - 1; i >= 0; --i) {
            std::string line = get(*mStore, keys::replyLine(f, i));
            if (getClassId(line) != kClassThread) continue;
            rows.push_back(getTimeLineCell(line));
            break;
        }
    }
    for (size_t p = 0; p < rows.size(); ++p)
        for (size_t q = p + 1; q < rows.size(); ++q)
            if (rows[p]->mPostSec < rows[q]->mPostSec) std::swap(rows[p], rows[q]);
    for (auto& row : rows) mMainList->pushBackCustomItem(row);
}
