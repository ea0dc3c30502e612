// One news article: its picture in a list of its own. Opening it marks the article read.
#include "screens/tm_news_detail_scene.hpp"

#include <cstdio>

#include "engine/sprite.hpp"
#include "engine/ui_list_view.hpp"
#include "state/keys.hpp"

using namespace state;

namespace {
constexpr float kHeaderHeight = 150;  // used while the header or footer has not drawn itself
constexpr float kFooterHeight = 110;
}  // namespace

TmNewsDetailScene::~TmNewsDetailScene() = default;

bool TmNewsDetailScene::setup() {
    int item = GameManager::getInstance()->mFollowerId;
    if (!get(*mStore, keys::followerShowNews(item))) {
        set(*mStore, keys::followerShowNews(item), true);
        mStore->flush();
    }
    createHeader();
    createFooter();
    eng::Size win = eng::Director::get().getVisibleSize();
    float header = mHeader ? mHeader->getContentSize().height : kHeaderHeight;
    float footer = mFooter ? mFooter->getContentSize().height : kFooterHeight;
    mListVisibleHeight = win.height - header - footer;
    createMainList(win.height - header, mListVisibleHeight);

    char frame[32];
    std::snprintf(frame, sizeof frame, "news%02d.png", item);
    auto article = eng::Sprite::createWithSpriteFrameName(frame);
    article->setName("newsArticle");
    article->setAnchorPoint({0, 0});
    article->setPosition(15, 15);
    auto panel = eng::Layout::create();
    panel->setContentSize({win.width, article->getContentSize().height + 30});
    panel->addChild(article);
    mMainList->setInnerContainerSize({win.width, panel->getContentSize().height});
    mMainList->pushBackCustomItem(panel);
    return true;
}

void TmNewsDetailScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }
