#include "engine/director.hpp"

#include <algorithm>

#include "engine/clock.hpp"
#include "engine/renderer.hpp"

namespace eng {

namespace {
Director* gDirector = nullptr;
}

Scene::Scene() { setContentSize(Director::kDesignSize); }

Director& Director::get() {
    if (!gDirector) gDirector = new Director();
    return *gDirector;
}

bool Director::exists() { return gDirector != nullptr; }

void Director::destroy() {
    if (!gDirector) return;
    for (auto* s : {&gDirector->mOutgoing, &gDirector->mRunning}) {
        if (*s) {
            if ((*s)->isRunning()) (*s)->onExit();
            (*s)->cleanup();
        }
    }
    gDirector->mPending.reset();
    gDirector->mOutgoing.reset();
    gDirector->mRunning.reset();
    delete gDirector;
    gDirector = nullptr;
}

void Director::runWithScene(ScenePtr s) {
    mRunning = std::move(s);
    mRunning->onEnter();
    mRunning->onEnterTransitionDidFinish();
}

// The swap happens at the start of the next frame, so the caller (often a touch or step of the
// old screen) finishes on a screen that still exists.
void Director::replaceScene(ScenePtr s, Transition t) {
    if (!s) return;
    if (!mRunning) return runWithScene(std::move(s));
    mPending = std::move(s);
    mPendingTransition = t;
}

void Director::startTransition() {
    ScenePtr incoming = std::move(mPending);
    mPending.reset();
    if (mOutgoing) finishTransition();  // a transition already running ends at once
    mTransition = mPendingTransition;
    mTransitionTime = 0;
    mTouches.cancelled();
    mOutgoing = mRunning;
    mRunning = incoming;
    mRunning->onEnter();
    if (mTransition.kind == Transition::Kind::None || mTransition.duration <= 0) {
        finishTransition();
        return;
    }
    mTouches.setEnabled(false);
}

// The old scene leaves and is destroyed exactly once, after its transition.
void Director::finishTransition() {
    if (mOutgoing) {
        ScenePtr old = std::move(mOutgoing);
        mOutgoing.reset();
        old->onExit();
        old->cleanup();
    }
    mRunning->setPosition(0, 0);
    mTouches.setEnabled(true);
    mRunning->onEnterTransitionDidFinish();
}

void Director::step(float dt) {
    // In the background the game stands still, but what other threads handed over (a click on a
    // notice, a countdown step queued before the game left) still reaches it.
    if (mStopped) return mQueue.drain();
    mTouches.prune();
    ++mFrames;
    Clock::get().advance(dt);
    if (mPending) startTransition();
    mQueue.drain();
    mScheduler.update(dt);
    mActions.update(dt);
    if (mOutgoing) {
        mTransitionTime += dt;
        float t = std::min(1.f, mTransitionTime / mTransition.duration);
        float w = kDesignSize.width;
        switch (mTransition.kind) {
        case Transition::Kind::SlideInL:  // new from the left, old pushed out to the right
            mRunning->setPosition(-w * (1 - t), 0);
            mOutgoing->setPosition(w * t, 0);
            break;
        case Transition::Kind::SlideInR:
            mRunning->setPosition(w * (1 - t), 0);
            mOutgoing->setPosition(-w * t, 0);
            break;
        case Transition::Kind::MoveInR:  // new from the right over the old
            mRunning->setPosition(w * (1 - t), 0);
            break;
        default: break;
        }
        if (t >= 1) finishTransition();
    }
}

void Director::drawTransition(Renderer& r) {
    Affine id;
    float t = std::min(1.f, mTransitionTime / mTransition.duration);
    if (mTransition.kind == Transition::Kind::Fade) {
        // First half: the old scene fades into the colour; second half: the new one out of it.
        bool first = t < 0.5f;
        (first ? mOutgoing : mRunning)->visit(r, id, 255, Color3B::white());
        float k = first ? t * 2 : (1 - t) * 2;
        auto c = mTransition.color;
        r.fillRect(kDesignSize, id, {c.r, c.g, c.b, uint8_t(std::clamp(k, 0.f, 1.f) * 255)});
        return;
    }
    if (mTransition.kind == Transition::Kind::MoveInR) {
        mOutgoing->visit(r, id, 255, Color3B::white());
        mRunning->visit(r, id, 255, Color3B::white());
        return;
    }
    mOutgoing->visit(r, id, 255, Color3B::white());
    mRunning->visit(r, id, 255, Color3B::white());
}

void Director::recordFrame(Renderer& r) {
    r.begin(Color3B::black());
    if (mOutgoing) {
        drawTransition(r);
    } else if (mRunning) {
        mRunning->visit(r, Affine{}, 255, Color3B::white());
    }
}

void Director::render() {
    if (!mRenderer) return;
    recordFrame(*mRenderer);
    mRenderer->submit();
    mDrawn = false;  // drawn outside the window's loop (a screenshot): draw the next frame again
}

bool Director::renderIfChanged(bool force) {
    if (!mRenderer) return false;
    recordFrame(*mRenderer);
    uint64_t signature = mRenderer->signature();
    if (mDrawn && !force && signature == mDrawnSignature) return false;
    mRenderer->submit();
    mDrawnSignature = signature;
    mDrawn = true;
    return true;
}

double Director::secondsToNextStep() const {
    if (mQueue.pending() > 0) return 0;
    if (mStopped) return 1e9;  // in the background nothing else is due
    if (mPending || mOutgoing || mActions.anyRunning()) return 0;
    return mScheduler.secondsToNextStep();
}

}  // namespace eng
