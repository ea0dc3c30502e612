// The news list. Each row is the item's icon at the right and its text; a news row darkens under
// the finger and opens its article, the hints row only tells what to try. Coming back from the
// third article read asks once for a review.
#include "screens/tm_news_scene.hpp"

#include <cstdio>

#include "engine/clock.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/format_name.hpp"
#include "frame/tl_layout.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"

using namespace state;

namespace {

constexpr float kRowHeight = 130;
constexpr int kPartZ = 5;
constexpr int kHintsItem = 0;
constexpr int kMailFollower = 6;
constexpr int kReadForReview = 3;  // articles read when the review is asked for

bool listed(const eng::Store& store, int item) {
    if (item == kHintsItem) return !get(store, keys::showNormalEndDialog(kMailFollower));
    return get(store, keys::followerFire(item));
}

std::string iconFrame(const eng::Store& store, int item) {
    if (item == kHintsItem) return "hints_icon.png";
    if (item == kMailFollower) return formatName("tmitter_icon_my_%02d.png", get(store, keys::userIcon));
    return formatName("tmitter_icon_%02d.png", item);
}

// One of the first three hints at random until followers 1-5 have all gone up in flames; then
// the fourth.
std::string hint(const Common& screen) {
    for (int f = 1; f <= 5; ++f)
        if (!get(*screen.mStore, keys::followerFire(f))) return hintText(screen.mSettings, int(eng::Clock::get().random() % 3u));
    return hintText(screen.mSettings, 3);
}

void addOpener(TlLayout& row, int item) {
    float width = row.getContentSize().width;
    auto hit = eng::Button::create("res/white.png");
    eng::Size pic = hit->getContentSize();
    if (pic.width > 0 && pic.height > 0) hit->setScale(width / pic.width, kRowHeight / pic.height);
    hit->setName("cellHit");
    hit->setAnchorPoint({0.5f, 0});
    hit->setPosition(width / 2, 0);
    hit->setColor(eng::Color3B::black());
    hit->setOpacity(0);
    eng::Button* self = hit.get();
    hit->addTouchEventListener([self, item](eng::Widget*, eng::Widget::TouchEventType type) {
        using T = eng::Widget::TouchEventType;
        if (type == T::Began) self->setOpacity(30);
        if (type == T::Canceled) self->setOpacity(0);
        if (type != T::Ended) return;
        self->setOpacity(0);
        gm().mFollowerId = item;
        Common::changeScreen(kScreenNewsDetail, eng::Transition::moveInR(0.3f));
    });
    row.addChild(hit, 1);
}

}  // namespace

TmNewsScene::~TmNewsScene() = default;

bool TmNewsScene::setup() {
    createHeader();
    createFooter();
    createMainListBetweenBars();
    for (int item = 0; item <= 6; ++item)
        if (listed(*mStore, item)) mMainList->pushBackCustomItem(getNewsCell(item));
    return true;
}

void TmNewsScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }

std::shared_ptr<TlLayout> TmNewsScene::getNewsCell(int item) {
    float width = eng::Director::get().getVisibleSize().width;
    auto row = TlLayout::create();
    row->setContentSize({width, kRowHeight});
    row->setAnchorPoint({0.5f, 1});
    row->mCharaId = item;
    row->mHeight = kRowHeight;

    auto icon = eng::Sprite::createWithSpriteFrameName(iconFrame(*mStore, item));
    icon->setName("newsIcon");
    icon->setAnchorPoint({1, 0.5f});
    icon->setPosition(width - 10, 65);
    row->addChild(icon, kPartZ);

    auto text = createWithFont(item == kHintsItem ? hint(*this) : newsHeadline(mSettings, item), "res/font_bold.fnt", 22);
    text->setName("newsText");
    text->setMaxLineWidth((width - 125) / text->getScale());
    text->setAnchorPoint({0, 1});
    text->setPosition(10, 115);
    row->addChild(text, kPartZ);

    if (item != kHintsItem) addOpener(*row, item);

    auto line = eng::Sprite::create("line.jpg");
    line->setAnchorPoint({0.5f, 0});
    line->setPosition(width / 2, 0);
    row->addChild(line, kPartZ);

    // Back from an article: exactly three read asks for a review, once in the life of the save.
    if (gm().mPrevScreenType == kScreenNewsDetail) {
        int read = 0;
        for (int f = 1; f <= 6; ++f) read += get(*mStore, keys::followerShowNews(f)) ? 1 : 0;
        if (read == kReadForReview && !get(*mStore, keys::reviewDialog)) {
            createReviewDialog();
            set(*mStore, keys::reviewDialog, true);
            mStore->flush();
        }
    }
    return row;
}
