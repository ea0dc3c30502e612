// The small world of the opening, ending and profile-editor tests: DialogWorld's store, audio,
// recording host and headless window, with the story-scenes fixture story and a real screen of
// the class under test running as the only scene. Time passes in whole frames of 1/60 s.
#pragma once
#include <cmath>
#include <string>

#include "engine/ui_text_field.hpp"
#include "dialog_world.hpp"

namespace tmtest {

class StoryWorld : public DialogWorld {
protected:
    StoryWorld() : DialogWorld("story_scenes.plist") {}

    // The screen of class T as the running scene, its entry finished; the game was on `type`.
    template <class T>
    T& start(int type, int endingReturn = kScreenReply, int follower = 7) {
        auto* gm = GameManager::getInstance();
        gm->mScreenType = type;
        gm->mPrevScreenType = kScreenLoading;
        gm->mEndingReturnType = endingReturn;
        gm->mFollowerId = follower;
        freshDirector();
        host.clear();
        scene = Common::createScene<T>();
        eng::Director::get().runWithScene(scene);
        screen = std::static_pointer_cast<Common>(scene->getChildren().at(0));
        audio.clearEvents();
        mFrames = 0;
        return static_cast<T&>(*screen);
    }

    // Seconds of game time, as whole frames; `until` runs on to a moment counted from start().
    void seconds(double s) {
        int n = int(std::lround(s * 60));
        frames(n);
        mFrames += n;
    }
    void until(double t) { seconds(double(std::lround(t * 60) - mFrames) / 60); }

    // A finger down and up somewhere on the screen, away from every button.
    void tapScreen() {
        auto& touches = eng::Director::get().touches();
        touches.began({320, 140});
        touches.ended({320, 140});
    }

    // The screen now running (a change of screen takes effect at the next frame).
    int runningType() const { return GameManager::getInstance()->mScreenType; }
    bool sceneReplaced() const { return eng::Director::get().getRunningScene() != scene; }

    eng::NodePtr node(const std::string& path) const { return eng::findNodeByPath(screen->mStoryRoot, path); }
    bool shown(const std::string& path) const {
        auto n = node(path);
        return n && n->isVisible() && n->getOpacity() > 0;
    }
    std::shared_ptr<eng::TextField> box(int tag) const {
        auto layer = screen->getChildByName("ProfileLayer");
        if (!layer) return nullptr;
        auto bg = eng::findNodeByPath(layer, "bg");
        return bg ? std::dynamic_pointer_cast<eng::TextField>(bg->getChildByTag(tag)) : nullptr;
    }

private:
    long mFrames = 0;  // since start()
};

}  // namespace tmtest
