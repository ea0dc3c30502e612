// One news article: its picture in a list of its own. Opening it marks the article read.
#include "screens/tm_news_detail_scene.hpp"

#include <cstdio>

#include "engine/sprite.hpp"
#include "engine/ui_list_view.hpp"
#include "state/keys.hpp"

using namespace state;

TmNewsDetailScene::~TmNewsDetailScene() = default;

bool TmNewsDetailScene::setup() {
    // The tapped row of the news list leaves its item number in mFollowerId, so that must be set
    // before this screen is built.
    int item = GameManager::getInstance()->mFollowerId;
    // Written only on the first opening. The news list counts these flags when it is shown again,
    // so the flag has to be set by then.
    if (!get(*mStore, keys::followerShowNews(item))) {
        set(*mStore, keys::followerShowNews(item), true);
        mStore->flush();
    }
    createHeader();
    createFooter();
    createMainListBetweenBars();
    eng::Size win = eng::Director::get().getVisibleSize();

    char frame[32];
    std::snprintf(frame, sizeof frame, "news%02d.png", item);
    auto article = eng::Sprite::createWithSpriteFrameName(frame);
    article->setName("newsArticle");
    article->setAnchorPoint({0, 0});
    article->setPosition(15, 15);
    auto panel = eng::Layout::create();
    // The 30 is the picture's 15 offset from the bottom plus the same above: a picture 400 high
    // gives a panel of 430.
    panel->setContentSize({win.width, article->getContentSize().height + 30});
    panel->addChild(article);
    mMainList->setInnerContainerSize({win.width, panel->getContentSize().height});
    mMainList->pushBackCustomItem(panel);
    return true;
}

void TmNewsDetailScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }
