// The posts that hang under one special tmeet, each drawn as an ordinary post. They carry the
// special tmeet's date and the time the screen was opened; their codes are never stored.
#include "screens/tm_detail_scene.hpp"

#include "engine/clock.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/tl_layout.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"

using namespace state;

TmDetailScene::~TmDetailScene() = default;

bool TmDetailScene::setup() {
    createHeader();
    createFooter();
    createMainListBetweenBars();

    std::string special = GameManager::getInstance()->mDetailTmeetCode;
    std::string date = getTlDate(special);
    int c = getCharaId(special), b = getBranchId(special), t = getTmeetIndex(special);
    const eng::Value& entry = specialGroup(mSettings, c, b)[t];
    if (!entry.has("detail_id")) return true;
    int g = entry["detail_id"].asInt();
    const eng::Value& posts = detailGroup(mSettings, c, g);
    for (size_t i = 0; i < posts.size(); ++i) {
        int classId = posts[i].has("mob_id") ? kClassDetailMob : kClassDetail;
        std::string code = buildTmeetCode(date, c, classId, g, int(i), 1, eng::Clock::get().now());
        mMainList->pushBackCustomItem(getTimeLineCell(code));
    }
    return true;
}

void TmDetailScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }
