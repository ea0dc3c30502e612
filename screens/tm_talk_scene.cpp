#include "screens/tm_talk_scene.hpp"

#include "engine/ui_list_view.hpp"
#include "frame/tl_layout.hpp"
#include "state/keys.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

using namespace state;

namespace {
constexpr float kHeaderHeight = 116;
constexpr float kFooterHeight = 100;
constexpr int kFollowers = 7;
}  // namespace

TmTalkScene::~TmTalkScene() = default;

bool TmTalkScene::setup() {
    eng::Size screen = eng::Director::get().getVisibleSize();
    mListVisibleHeight = screen.height - kHeaderHeight - kFooterHeight;
    createMainList(screen.height - kHeaderHeight, mListVisibleHeight);
    reloadTalkList();
    createHeader();
    createFooter();
    // The list hangs from the header as drawn, which may be taller than the 116 it starts under.
    fitMainListUnderHeader(mFooter ? mFooter->getContentSize().height : kFooterHeight);
    return true;
}

void TmTalkScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }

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
