// One news article: its picture in a list of its own. Opening it marks the article read.
#include "screens/tm_news_detail_scene.hpp"

#include <cstdio>

#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_list_view.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"

using namespace state;

namespace {

constexpr float kFontSize = 50.0f;  // the size the bitmap fonts are authored at
constexpr float kTextLeft = 28, kTextWidth = 554;

// Words of the story set on the article's paper: `top` counts down from the picture's top edge.
eng::LabelPtr articleWords(const std::string& text, const char* font, float size, float lineHeight,
                           eng::Color3B color, float pictureHeight, float top) {
    auto label = eng::Label::createWithBMFont(font, text);
    float scale = size / kFontSize;
    label->setScale(scale);
    label->setMaxLineWidth(kTextWidth / scale);
    label->setLineHeight(lineHeight / scale);
    label->setColor(color);
    label->setAnchorPoint({0, 1});
    label->setPosition(kTextLeft, pictureHeight - top);
    return label;
}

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
    createMainListBetweenBars();
    eng::Size win = eng::Director::get().getVisibleSize();

    char frame[32];
    std::snprintf(frame, sizeof frame, "news%02d.png", item);
    auto article = eng::Sprite::createWithSpriteFrameName(frame);
    article->setName("newsArticle");
    article->setAnchorPoint({0, 0});
    article->setPosition(15, 15);
    // The headline and the article are the story's; the paper around them is the picture.
    float h = article->getContentSize().height;
    auto headline = articleWords(newsHeadline(mSettings, item), "res/font_bold.fnt", 32, 44, {21, 26, 33}, h, 153);
    headline->setName("newsHeadline");
    article->addChild(headline);
    auto body = articleWords(newsBody(mSettings, item), "res/font.fnt", 23, 36, {61, 70, 80}, h, 562);
    body->setName("newsBody");
    article->addChild(body);
    auto panel = eng::Layout::create();
    panel->setContentSize({win.width, article->getContentSize().height + 30});
    panel->addChild(article);
    mMainList->setInnerContainerSize({win.width, panel->getContentSize().height});
    mMainList->pushBackCustomItem(panel);
    return true;
}

void TmNewsDetailScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }
