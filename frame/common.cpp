#include "frame/common.hpp"

#include <cmath>
#include <cstdio>

#include "engine/layout_loader.hpp"
#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/notification_center.hpp"
#include "engine/packs.hpp"
#include "engine/sprite.hpp"
#include "services/platform.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"

Common::Common() {
    setContentSize(eng::Director::get().getVisibleSize());
    mSettings = getSettings();  // every screen reads its own copy
    mStore = Platform::get().store;
}

// The steps of building a screen that need it to be held by a shared pointer.
void Common::initFrame() {
    mOwnScreenType = GameManager::getInstance()->mScreenType;
    preloadSpriteCache();
    registerForVideo();  // "movie_show", and the video kit's delegate when the kit serves
    bool dark = mOwnScreenType == kScreenLoading || mOwnScreenType == kScreenOpening;
    eng::Color4B colour = dark ? eng::Color4B{0, 0, 0, 255} : eng::Color4B{255, 255, 255, 255};
    addChild(eng::LayerColor::create(colour, getContentSize()), 0, "background");
    Common* self = this;
    schedule([self](float dt) { self->secCountDown(dt); }, "secCountDown", 1.0f, eng::kRepeatForever, 1.0f);
}

Common::~Common() {
    eng::NotificationCenter::get().removeAllObservers(weak_from_this());
    if (mTouchListener && eng::Director::exists()) eng::Director::get().touches().remove(mTouchListener);
}

void Common::onEnterTransitionDidFinish() {
    eng::Node::onEnterTransitionDidFinish();
    setBgm();
}

void Common::onExit() {
    eng::log("callback cancel");
    eng::log("request NULL");
    // By the time the old screen leaves, the navigation state already names the new one.
    eng::log("screen %d leaves the stage", mOwnScreenType);
    eng::Node::onExit();
}

eng::Value Common::getSettings() { return state::getSettings(); }

// Until the game's files have all arrived (the browser's page streams them behind the first
// screens), only the loading screen's sheet, which comes with the first frame.
void Common::preloadSpriteCache() {
    static const char* const sheets[] = {
        "res/loading.plist", "res/common.plist", "res/mypage.plist", "res/home.plist", "res/dialog.plist",
        "res/oped01.plist",  "res/oped02.plist", "res/oped03.plist", "res/icon.plist", "res/talk.plist",
    };
    bool all = eng::packs::startReady();
    for (const char* sheet : sheets) {
        eng::SpriteFrameCache::get().addSpriteFramesWithFile(sheet);
        if (!all) break;
    }
}

// Layouts hang from the top of the window, whatever its height.
void Common::positionFillDefference(const eng::NodePtr& node) {
    if (!node) return;
    node->setAnchorPoint({0, 1});
    node->setPosition(0, eng::Director::get().getVisibleSize().height);
}

eng::NodePtr Common::getArrow(float angle) {
    auto arrow = eng::requireLayout("res/ArrowTutorial.csb");
    if (!arrow) return eng::Node::create();
    if (auto timeline = eng::LayoutLoader::loadTimeline("res/ArrowTutorial.csb")) {
        timeline->runOn(arrow);
        timeline->play("show", true);
    }
    arrow->setRotation(angle);
    return arrow;
}

// Single precision on purpose: (50 / size) * 1.2 * size truncated gives 60, or 59 where the
// rounding of the division falls short.
int Common::getLineHeight(float size) {
    float scale = 50.0f / size * 1.2f;
    return int(scale * size);
}

void Common::addTouchEvent(float delay) {
    Common* self = this;
    runAction(eng::sequence({eng::delayTime(delay), eng::callFunc([self] {
        self->removeTouchEvent();
        auto l = std::make_shared<eng::TouchListener>();
        l->swallowTouches = false;
        l->onBegan = [self](const eng::Touch& t) { return self->onTouchBegan(t); };
        l->onMoved = [self](const eng::Touch& t) { self->onTouchMoved(t); };
        l->onEnded = [self](const eng::Touch& t) { self->onTouchEnded(t); };
        l->onCancelled = [self](const eng::Touch& t) { self->onTouchCancelled(t); };
        self->mTouchListener = l;
        // Before any button, so the screen sees every touch.
        eng::Director::get().touches().addWithFixedPriority(l, -95);
    })}));
}

void Common::removeTouchEvent() {
    if (!mTouchListener) return;
    eng::Director::get().touches().remove(mTouchListener);
    mTouchListener.reset();
}

bool Common::onTouchBegan(const eng::Touch&) { return true; }
void Common::onTouchMoved(const eng::Touch&) {}
void Common::onTouchCancelled(const eng::Touch&) {}

void Common::onTouchEnded(const eng::Touch&) {
    switch (GameManager::getInstance()->mScreenType) {
    case kScreenOpening: eng::NotificationCenter::get().post("skip_opening"); break;
    case kScreenTrueEnding: turnTrueEndPage(); break;
    default: break;
    }
}

// The true ending's texts: three taps show pages 01 to 03, then the last text fades in and the
// next tap leaves. Input is locked from the last page until 0.1 s after the fade-in.
void Common::turnTrueEndPage() {
    if (!mStoryRoot) return;
    auto text = [this](int i) {
        char name[32];
        std::snprintf(name, sizeof name, "oda_clear_text_%02d", i);
        return eng::requireNode(mStoryRoot, name);
    };
    if (mTrueEndPage < 3) {
        ++mTrueEndPage;
        for (int i = 0; i <= 3; ++i)
            if (auto t = text(i)) t->setVisible(i == mTrueEndPage);
        if (mTrueEndPage == 3) {
            removeTouchEvent();
            auto last = text(4);
            Common* self = this;
            runAction(eng::sequence({eng::delayTime(1.5f), eng::callFunc([self, last] {
                if (last) {
                    last->setVisible(true);
                    last->setOpacity(0);
                    last->runAction(eng::sequence(
                        {eng::fadeIn(1.5f), eng::callFunc([self] { self->addTouchEvent(0.1f); })}));
                } else {
                    self->addTouchEvent(0.1f);
                }
            })}));
        }
        return;
    }
    removeTouchEvent();
    auto fade = eng::Transition::fade(1.5f, eng::Color3B::black());
    if (!state::get(*mStore, state::keys::showTrueEnd)) {
        state::set(*mStore, state::keys::showTrueEnd, true);
        mStore->flush();
        changeScreen(kScreenTimeline, fade, true);
    } else {
        changeScreen(GameManager::getInstance()->mEndingReturnType, fade, true);
    }
}
