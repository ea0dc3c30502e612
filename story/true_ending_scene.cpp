/*
 * Shows the true ending's pages: setup loads the layout, fills in the words and reports the ending
 * to analytics, and taps are enabled only once the transition has finished.
 */
#include "story/true_ending_scene.hpp"

#include "engine/layout_loader.hpp"
#include "engine/node_path.hpp"
#include "services/google_analytics.hpp"
#include "story/ending_words.hpp"

TrueEndingScene::~TrueEndingScene() = default;

bool TrueEndingScene::setup() {
    mStoryRoot = eng::requireLayout("res/TrueEndingScene.csb");
    if (!mStoryRoot) return false;
    positionFillDefference(mStoryRoot);
    story::fillTrueEndingPages(mStoryRoot, mSettings);
    addChild(mStoryRoot, 1);
    // Sent last, so a layout that fails to load reports nothing.
    ext::GoogleAnalytics::trackEvent("ユーザ情報", "プレイ状況", "トゥルーエンド");
    return true;
}

// Taps count from 0.1 s after the screen is in place.
void TrueEndingScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();
    addTouchEvent(0.1f);
}
