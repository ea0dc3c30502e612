// A view that shows part of a taller (or wider) inner container and scrolls it by dragging, with
// inertia, an optional bounce past the ends, an optional thin scroll bar and the mouse wheel.
//
// Inner position: the container's position in the view. y is 0 when the container's bottom sits
// on the view's bottom (scrolled to the end) and viewHeight − innerHeight (≤ 0) when its top sits
// on the view's top; it grows as the player scrolls down the content.
//
// Sections: content · position and jumps · scrolling · events · touch
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui_layout.hpp"

namespace eng {

class LayerColor;

class ScrollView : public Layout {
public:
    enum class Direction { None, Vertical, Horizontal, Both };
    enum class EventType {
        SCROLL_TO_TOP, SCROLL_TO_BOTTOM, SCROLL_TO_LEFT, SCROLL_TO_RIGHT,
        SCROLLING, BOUNCE_TOP, BOUNCE_BOTTOM, BOUNCE_LEFT, BOUNCE_RIGHT,
        CONTAINER_MOVED, SCROLLING_BEGAN, SCROLLING_ENDED, AUTOSCROLL_ENDED,
    };
    using EventCallback = std::function<void(ScrollView* sender, EventType type)>;

    static constexpr float kTakeOverDistance = 10;  // design points a finger moves before the view scrolls
    static constexpr float kWheelStep = 80;         // design points per wheel notch

    ScrollView();
    static std::shared_ptr<ScrollView> create() { return std::make_shared<ScrollView>(); }

    // ---- content: children added through a ScrollView go into the inner container
    const NodePtr& getInnerContainer() const { return mInner; }
    void setInnerContainerSize(Size s);  // never smaller than the view; the top edge stays in place
    Size getInnerContainerSize() const;
    void addChild(NodePtr child);
    void addChild(NodePtr child, int zOrder);
    void addChild(NodePtr child, int zOrder, int tag);
    void addChild(NodePtr child, int zOrder, const std::string& name);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    const std::vector<NodePtr>& getChildren() const;
    NodePtr getChildByName(const std::string& name) const;
    NodePtr getChildByTag(int tag) const;
    template <class T> std::shared_ptr<T> getChildByName(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(getChildByName(name));
    }
    template <class T> std::shared_ptr<T> getChildByTag(int tag) const {
        return std::dynamic_pointer_cast<T>(getChildByTag(tag));
    }
    void setContentSize(Size s) override;  // the view's size; shows the top of the content again

    // ---- position and jumps (no animation; each move reports CONTAINER_MOVED)
    void setInnerContainerPosition(Vec2 p);  // as given, even past the ends
    Vec2 getInnerContainerPosition() const;
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToPercentVertical(float percent);    // 0 the top, 100 the bottom
    void jumpToPercentHorizontal(float percent);  // 0 the left, 100 the right

    // ---- scrolling
    void setDirection(Direction d) { mDirection = d; }
    Direction getDirection() const { return mDirection; }
    void setBounceEnabled(bool b) { mBounce = b; }  // off by default
    bool isBounceEnabled() const { return mBounce; }
    void setInertiaScrollEnabled(bool e) { mInertia = e; }
    bool isInertiaScrollEnabled() const { return mInertia; }
    void setScrollBarEnabled(bool e);  // on by default: a thin bar at the right edge
    bool isScrollBarEnabled() const { return mScrollBarEnabled; }
    void scrollToTop(float seconds, bool attenuated = true);
    void scrollToBottom(float seconds, bool attenuated = true);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated = true);
    // Moves the content at once by delta, kept between the ends; false when it could not move.
    bool scrollBy(Vec2 delta);
    void stopAutoScroll();
    bool isDragging() const { return mDragging; }
    bool isAutoScrolling() const { return mAuto != Auto::None; }
    // Scrolls the topmost scroll view under a design point on the running scene by wheel notches
    // (SDL's wheel y: positive turns away from the player and shows content further up). A panel
    // that takes touches above the views blocks the wheel too. False when nothing scrolled.
    static bool wheelAt(Vec2 designPoint, float notches);

    // ---- events
    void addEventListener(EventCallback cb) { mEventCallback = std::move(cb); }  // replaces the last

    // ---- touch
    void interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& t) override;
    void onExit() override;

protected:
    bool onTouchBegan(const Touch& t) override;
    void onTouchMoved(const Touch& t) override;
    void onTouchEnded(const Touch& t) override;
    void onTouchCancelled(const Touch& t) override;
    // Lets a list lay out its items before the ends are worked out.
    virtual void refreshLayout() {}
    void emit(EventType e);

private:
    enum class Auto { None, Inertia, Move };

    Vec2 minPosition() const;  // the left / top end; the right / bottom end is (0, 0)
    Vec2 clampToEnds(Vec2 p) const;
    Vec2 outOfEnds(Vec2 p) const;  // how far past the ends, per axis (0 inside)
    Vec2 alongDirection(Vec2 d) const;
    void moveContent(Vec2 to, bool reportEndsAnyway = false);  // a scroll step; reports the ends reached
    void reportEnds();
    void handlePress(const Touch& t);
    void handleMove(const Touch& t, Widget* sender);
    void handleRelease();
    Vec2 releaseVelocity() const;
    void startAuto(Auto kind);
    void startMove(Vec2 to, float seconds, bool attenuated);
    void autoStep(float dt);
    void inertiaStep(float dt);
    void moveStep(float dt);
    void finishAuto();
    void updateScrollBar();

    NodePtr mInner;
    std::shared_ptr<LayerColor> mScrollBar;
    EventCallback mEventCallback;
    Direction mDirection = Direction::Vertical;
    bool mBounce = false;
    bool mInertia = true;
    bool mScrollBarEnabled = true;

    // the touch under way
    bool mTracking = false;
    bool mDragging = false;
    Vec2 mPressPoint, mLastPoint;
    struct Sample {
        double time;
        Vec2 delta;
    };
    std::deque<Sample> mSamples;

    // scrolling on its own after the finger has left
    Auto mAuto = Auto::None;
    Vec2 mVelocity;
    Vec2 mMoveFrom, mMoveTo;
    float mMoveTime = 0, mMoveElapsed = 0;
    bool mMoveAttenuated = true;
};
using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace eng
