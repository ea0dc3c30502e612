/*
 * Scrolls an inner container inside a clipped view by finger, wheel, jumps and timed moves. The
 * container's position is the whole scroll state: on each axis it runs from minPosition(), zero or
 * negative, up to 0, where the smallest y shows the top and 0 the bottom. Touches, whether on the
 * view itself or passed on by a widget inside, go through handlePress, handleMove and
 * handleRelease; a release may start inertia or a bounce back. Both of these and the timed moves
 * share one scheduled step, with mAuto telling which is running. Every change of position goes
 * through setInnerContainerPosition, which also updates the bar and reports events.
 */
#include "engine/ui_scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/sprite.hpp"

namespace eng {

namespace {
constexpr const char* kStepKey = "eng.scroll_view";
constexpr float kMaxSpeed = 5000;       // design points a second
constexpr float kStopSpeed = 10;
constexpr float kFriction = 3;          // inertia decays by e^-3 a second
constexpr float kOverFriction = 25;     // much faster once past an end
constexpr float kBounceBackTime = 0.3f;
constexpr double kVelocityWindow = 0.1;  // seconds of finger movement that set the release speed
constexpr float kBarWidth = 4;
constexpr int kBarZ = 10000;

// std::clamp needs lo no greater than hi; minPosition() is capped at 0, which makes this hold for
// clampToEnds.
Vec2 clampVec(Vec2 p, Vec2 lo, Vec2 hi) { return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)}; }
}  // namespace

ScrollView::ScrollView() {
    setTouchEnabled(true);
    setClippingEnabled(true);
    mInner = Node::create();
    mInner->setSkippingHiddenChildren(true);  // of a long list only a screenful shows
    // The qualified call is needed: the view's own addChild puts nodes into the container, and the
    // bar below must stay outside it so as not to scroll along.
    Node::addChild(mInner);
    mScrollBar = LayerColor::create({128, 128, 128, 160}, {kBarWidth, 0});
    mScrollBar->setVisible(false);
    Node::addChild(mScrollBar, kBarZ);
}

// ---- content

Size ScrollView::getInnerContainerSize() const { return mInner->getContentSize(); }

void ScrollView::setInnerContainerSize(Size s) {
    Size view = getContentSize(), old = mInner->getContentSize();
    // The container is never smaller than the view, so a short list still fills it.
    s = {std::max(s.width, view.width), std::max(s.height, view.height)};
    mInner->setContentSize(s);
    Vec2 p = mInner->getPosition();
    // Keeps the top edge of the content where it was. Growing from 500 to 800 high at y -100 moves
    // it to y -400, and the top edge stays at 400.
    setInnerContainerPosition({p.x, p.y + old.height - s.height});
    // Needed even after the call above, which returns early when the position has not changed
    // although the size has.
    updateScrollBar();
}

void ScrollView::setContentSize(Size s) {
    Layout::setContentSize(s);
    if (!mInner) return;
    Size in = mInner->getContentSize();
    mInner->setContentSize({std::max(in.width, s.width), std::max(in.height, s.height)});
    // Resizing the view shows the top left of the content again: a view 300 high over a container
    // of 800 puts it at y -500. The container may grow here but does not shrink.
    setInnerContainerPosition({0, s.height - mInner->getContentSize().height});
    updateScrollBar();
}

void ScrollView::addChild(NodePtr child) { mInner->addChild(std::move(child)); }
void ScrollView::addChild(NodePtr child, int z) { mInner->addChild(std::move(child), z); }
void ScrollView::addChild(NodePtr child, int z, int tag) { mInner->addChild(std::move(child), z, tag); }
void ScrollView::addChild(NodePtr child, int z, const std::string& name) { mInner->addChild(std::move(child), z, name); }
void ScrollView::removeChild(Node* child, bool cleanup) { mInner->removeChild(child, cleanup); }
void ScrollView::removeAllChildren(bool cleanup) { mInner->removeAllChildren(cleanup); }
const std::vector<NodePtr>& ScrollView::getChildren() const { return mInner->getChildren(); }
NodePtr ScrollView::getChildByName(const std::string& name) const { return mInner->getChildByName(name); }
NodePtr ScrollView::getChildByTag(int tag) const { return mInner->getChildByTag(tag); }

// ---- position and jumps

Vec2 ScrollView::getInnerContainerPosition() const { return mInner->getPosition(); }

// The lowest position allowed on each axis. A view of 300 over content of 800 gives -500; content
// that fits gives 0, which leaves no room to scroll.
Vec2 ScrollView::minPosition() const {
    Size view = getContentSize(), in = mInner->getContentSize();
    return {std::min(0.f, view.width - in.width), std::min(0.f, view.height - in.height)};
}

Vec2 ScrollView::clampToEnds(Vec2 p) const { return clampVec(p, minPosition(), {0, 0}); }

// The way back to the nearest end, zero while within both. With y at 20, past the bottom, it is
// -20.
Vec2 ScrollView::outOfEnds(Vec2 p) const { return clampToEnds(p) - p; }

void ScrollView::setInnerContainerPosition(Vec2 p) {
    // Setting the same position again sends no events. The position itself is not clamped here;
    // callers that must stay within the ends clamp first.
    if (p == mInner->getPosition()) return;
    mInner->setPosition(p);
    updateScrollBar();
    if (mBounce) {
        Vec2 lo = minPosition();
        // Pulled below its lowest y, the container leaves a gap above its top edge, hence the top.
        if (p.y < lo.y) emit(EventType::BOUNCE_TOP);
        if (p.y > 0) emit(EventType::BOUNCE_BOTTOM);
        if (p.x > 0) emit(EventType::BOUNCE_LEFT);
        if (p.x < lo.x) emit(EventType::BOUNCE_RIGHT);
    }
    emit(EventType::CONTAINER_MOVED);
}

void ScrollView::jumpToTop() { jumpToPercentVertical(0); }
void ScrollView::jumpToBottom() { jumpToPercentVertical(100); }
void ScrollView::jumpToLeft() { jumpToPercentHorizontal(0); }
void ScrollView::jumpToRight() { jumpToPercentHorizontal(100); }

void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    // The layout may change the container's height, so it has to be settled before the ends are
    // measured.
    refreshLayout();
    float lo = minPosition().y;
    // Percent counts down from the top: with lo at -500, 0 gives -500, 25 gives -375 and 100 gives
    // 0.
    setInnerContainerPosition({mInner->getPositionX(), lo - lo * percent / 100});
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    refreshLayout();
    float lo = minPosition().x;
    // On this axis 0 is the left end, so percent runs the other way: with lo at -500, 25 gives
    // -125.
    setInnerContainerPosition({lo * percent / 100, mInner->getPositionY()});
}

// ---- scrolling

void ScrollView::setScrollBarEnabled(bool e) {
    mScrollBarEnabled = e;
    updateScrollBar();
}

void ScrollView::updateScrollBar() {
    if (!mScrollBar) return;
    Size view = getContentSize(), in = mInner->getContentSize();
    bool show = mScrollBarEnabled && in.height > view.height && mDirection != Direction::Horizontal;
    mScrollBar->setVisible(show);
    if (!show) return;
    // The bar's share of the view is the view's share of the content: 300 over 800 gives 112.5.
    // Long content still gets a bar of 20.
    float length = std::max(20.f, view.height * view.height / in.height);
    float lo = minPosition().y;
    // lo cannot be 0 here, as a bar is shown only when the content is taller than the view. The
    // clamp keeps the bar inside during a bounce.
    float done = std::clamp((mInner->getPositionY() - lo) / -lo, 0.f, 1.f);  // 0 at the top
    mScrollBar->setContentSize({kBarWidth, length});
    mScrollBar->setPosition(view.width - kBarWidth - 2, (view.height - length) * (1 - done));
}

Vec2 ScrollView::alongDirection(Vec2 d) const {
    switch (mDirection) {
    case Direction::Vertical: return {0, d.y};
    case Direction::Horizontal: return {d.x, 0};
    case Direction::Both: return d;
    default: return {0, 0};
    }
}

void ScrollView::reportEnds() {
    // Both are read before the first event, so a callback that moves the content does not change
    // which ends are reported. Content that just fits rests at both ends and reports both.
    Vec2 p = mInner->getPosition(), lo = minPosition();
    bool vertical = mDirection == Direction::Vertical || mDirection == Direction::Both;
    bool horizontal = mDirection == Direction::Horizontal || mDirection == Direction::Both;
    if (vertical && p.y >= 0) emit(EventType::SCROLL_TO_BOTTOM);
    if (vertical && p.y <= lo.y) emit(EventType::SCROLL_TO_TOP);
    if (horizontal && p.x >= 0) emit(EventType::SCROLL_TO_LEFT);
    if (horizontal && p.x <= lo.x) emit(EventType::SCROLL_TO_RIGHT);
}

// Events come in a fixed order: those of the position change, then SCROLLING, then the ends
// reached. A move to the present position sends nothing unless the caller asks for the ends.
void ScrollView::moveContent(Vec2 to, bool reportEndsAnyway) {
    bool moves = to != mInner->getPosition();
    if (moves) {
        setInnerContainerPosition(to);
        emit(EventType::SCROLLING);
    }
    if (moves || reportEndsAnyway) reportEnds();
}

bool ScrollView::scrollBy(Vec2 delta) {
    stopAutoScroll();
    refreshLayout();
    Vec2 from = mInner->getPosition();
    Vec2 to = clampToEnds(from + alongDirection(delta));
    // False tells the caller that there was no room left that way; a scroll already running has
    // been stopped all the same.
    if (to == from) return false;
    moveContent(to);
    return true;
}

void ScrollView::scrollToTop(float seconds, bool attenuated) { scrollToPercentVertical(0, seconds, attenuated); }
void ScrollView::scrollToBottom(float seconds, bool attenuated) { scrollToPercentVertical(100, seconds, attenuated); }

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    refreshLayout();
    float lo = minPosition().y;
    startMove({mInner->getPositionX(), lo - lo * percent / 100}, seconds, attenuated);
}

void ScrollView::startMove(Vec2 to, float seconds, bool attenuated) {
    // Whatever was running is dropped without an AUTOSCROLL_ENDED; only the new move will report
    // its end.
    stopAutoScroll();
    // Also keeps a time of zero away from the division in moveStep.
    if (seconds <= 0) {
        moveContent(to);
        emit(EventType::AUTOSCROLL_ENDED);
        return;
    }
    mMoveFrom = mInner->getPosition();
    mMoveTo = to;
    mMoveTime = seconds;
    mMoveElapsed = 0;
    mMoveAttenuated = attenuated;
    startAuto(Auto::Move);
}

void ScrollView::startAuto(Auto kind) {
    mAuto = kind;
    // The callback holds a bare this, so it must not outlive the view's time on the scene; onExit
    // removes it.
    if (!isScheduled(kStepKey)) schedule([this](float dt) { autoStep(dt); }, kStepKey);
}

// Silent on purpose of its callers: a press, a jump or leaving the scene ends a scroll without an
// event, and finishAuto adds the event for one that ran its course.
void ScrollView::stopAutoScroll() {
    if (mAuto == Auto::None) return;
    mAuto = Auto::None;
    unschedule(kStepKey);
}

void ScrollView::finishAuto() {
    // Stopping comes before the event, so a new scroll started by the callback is not cancelled
    // here.
    stopAutoScroll();
    emit(EventType::AUTOSCROLL_ENDED);
}

void ScrollView::autoStep(float dt) {
    if (mAuto == Auto::Inertia) inertiaStep(dt);
    else if (mAuto == Auto::Move) moveStep(dt);
}

void ScrollView::inertiaStep(float dt) {
    Vec2 to = mInner->getPosition() + mVelocity * dt;
    // Without bounce the content halts at the end, and only the axis that hit it loses its speed;
    // the other one glides on.
    if (!mBounce) {
        Vec2 kept = clampToEnds(to);
        if (kept.x != to.x) mVelocity.x = 0;
        if (kept.y != to.y) mVelocity.y = 0;
        to = kept;
    }
    moveContent(to);
    bool past = outOfEnds(to) != Vec2{};
    // The exponential of dt makes the slowdown independent of the frame rate. From 1000 points a
    // second it takes about 1.5 seconds to fall to the stop speed of 10, but under 0.2 once past
    // an end.
    mVelocity = mVelocity * std::exp(-(past ? kOverFriction : kFriction) * dt);
    if (mVelocity.length() >= kStopSpeed) return;
    // Content left past an end is sent back first, and AUTOSCROLL_ENDED follows when that move is
    // done.
    if (past) startMove(clampToEnds(to), kBounceBackTime, true);
    else finishAuto();
}

void ScrollView::moveStep(float dt) {
    mMoveElapsed += dt;
    float t = std::min(1.f, mMoveElapsed / mMoveTime);
    // Attenuated moves start fast and settle gently: halfway through the time, 1 - 0.5³ puts the
    // content at 0.875 of the way.
    float k = mMoveAttenuated ? 1 - (1 - t) * (1 - t) * (1 - t) : t;
    moveContent(mMoveFrom + (mMoveTo - mMoveFrom) * k);
    if (t >= 1) finishAuto();
}

// ---- wheel

namespace {
void collectInDrawOrder(Node* n, std::vector<Node*>& out) {
    const auto& children = n->getChildren();
    size_t i = 0;
    // Children with a negative z order are drawn behind their parent, so they go before it. The
    // loop stops at the first other child and so relies on the children being sorted by z order.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectInDrawOrder(children[i].get(), out);
    out.push_back(n);
    for (; i < children.size(); ++i) collectInDrawOrder(children[i].get(), out);
}

bool insideScrollView(const Node* n) {
    for (Node* p = n->getParent(); p; p = p->getParent())
        if (dynamic_cast<ScrollView*>(p)) return true;
    return false;
}
}  // namespace

bool ScrollView::wheelAt(Vec2 point, float notches) {
    auto scene = Director::get().getRunningScene();
    if (!scene || notches == 0) return false;
    std::vector<Node*> order;
    collectInDrawOrder(scene.get(), order);
    // Walks backwards from the topmost node, so the first view under the pointer takes the wheel,
    // even if it is already at its end and cannot move.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* w = dynamic_cast<Widget*>(*it);
        if (!w || !w->isTouchEnabled() || !w->isEnabled() || !w->isShownOnScreen()) continue;
        // A widget scrolled out of its clipping parent is not visible at the point, so it must not
        // catch the wheel.
        if (!w->hitTest(point) || !w->isClippingParentContainsPoint(point)) continue;
        if (auto* view = dynamic_cast<ScrollView*>(w)) {
            float d = notches * kWheelStep;
            // Positive notches lower y and so scroll towards the top; in a horizontal view they
            // raise x, towards the left.
            return view->scrollBy(view->mDirection == Direction::Horizontal ? Vec2{d, 0} : Vec2{0, -d});
        }
        // A swallowing widget in front, such as a dialog's panel, shields the views behind it.
        // Widgets inside a scroll view are passed over so that the wheel reaches that view.
        if (!insideScrollView(w) && w->isSwallowTouches()) return false;
    }
    return false;
}

// ---- events

void ScrollView::emit(EventType e) {
    if (!mEventCallback) return;
    // The callback may drop the last other reference to the view; this one keeps it alive until
    // the call returns.
    auto keep = shared_from_this();
    mEventCallback(this, e);
}

// ---- touch

void ScrollView::handlePress(const Touch& t) {
    // A finger put down catches content that is still gliding.
    stopAutoScroll();
    mTracking = true;
    mDragging = false;
    mPressPoint = mLastPoint = t.location;
    mSamples.clear();
}

void ScrollView::handleMove(const Touch& t, Widget* sender) {
    if (!mTracking) return;
    if (!mDragging) {
        // Small tremors of the finger stay a tap, measured from where it was pressed.
        if ((t.location - mPressPoint).length() <= kTakeOverDistance) return;
        mDragging = true;
        if (sender) sender->cancelTouch();  // the tap became a scroll
        emit(EventType::SCROLLING_BEGAN);
    }
    // mLastPoint stays at the press point until the drag begins, so the first step covers the
    // whole distance and the content catches up with the finger.
    Vec2 d = alongDirection(t.location - mLastPoint);
    mLastPoint = t.location;
    double now = Clock::get().frameTime();
    // The finger's own movement is stored, before any halving below, for releaseVelocity.
    mSamples.push_back({now, d});
    while (mSamples.size() > 1 && mSamples.front().time < now - kVelocityWindow) mSamples.pop_front();
    if (mBounce) {
        // Past an end the content follows the finger at half speed.
        Vec2 past = outOfEnds(mInner->getPosition());
        d = {past.x != 0 ? d.x / 2 : d.x, past.y != 0 ? d.y / 2 : d.y};
    }
    // A finger pulling at an end that cannot move is still told about the end it holds.
    Vec2 to = mInner->getPosition() + d;
    // With bounce off, the position is clamped and never passes an end.
    moveContent(mBounce ? to : clampToEnds(to), true);
}

Vec2 ScrollView::releaseVelocity() const {
    double now = Clock::get().frameTime();
    Vec2 sum;
    double first = now;
    for (auto& s : mSamples) {
        // Old samples are dropped only when the finger moves, so after a pause they are still in
        // the queue. Skipping them lets a finger held still before lifting release without speed.
        if (s.time < now - kVelocityWindow) continue;
        sum = sum + s.delta;
        first = std::min(first, s.time);
    }
    // Moves within one frame count as one frame's worth of time.
    float span = float(std::max(now - first, 1.0 / 60));
    // 60 points over the last 0.05 seconds give 1200 a second. A lone move of 10 counts as 1/60 of
    // a second and gives 600.
    Vec2 v = sum * (1 / span);
    float speed = v.length();
    // Scales both axes alike, so the cap keeps the direction.
    return speed > kMaxSpeed ? v * (kMaxSpeed / speed) : v;
}

void ScrollView::handleRelease() {
    // A release without a tracked press does nothing, so a second one for the same touch is
    // harmless.
    if (!mTracking) return;
    mTracking = false;
    bool dragged = mDragging;
    mDragging = false;
    if (dragged) emit(EventType::SCROLLING_ENDED);
    Vec2 pos = mInner->getPosition();
    bool past = outOfEnds(pos) != Vec2{};
    // Holds without a drag too: a tap that caught the content in the middle of a bounce must still
    // send it back.
    if (past && mBounce) return startMove(clampToEnds(pos), kBounceBackTime, true);
    // A plain tap has no speed to pass on.
    if (!dragged || !mInertia) return;
    mVelocity = releaseVelocity();
    if (mVelocity.length() >= kStopSpeed) startAuto(Auto::Inertia);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& t) {
    if (!isTouchEnabled() || !isEnabled()) return Layout::interceptTouchEvent(type, sender, t);
    switch (type) {
    case TouchEventType::Began: handlePress(t); break;
    case TouchEventType::Moved: handleMove(t, sender); break;
    case TouchEventType::Ended:
    // A cancelled touch ends like a lifted finger, so the content still bounces back or glides on.
    case TouchEventType::Canceled: handleRelease(); break;
    }
}

bool ScrollView::onTouchBegan(const Touch& t) {
    if (mTracking) return false;  // a widget inside already shares this touch with the view
    // When the base refuses the touch, no press is tracked, and later moves are ignored.
    if (!Layout::onTouchBegan(t)) return false;
    handlePress(t);
    return true;
}

void ScrollView::onTouchMoved(const Touch& t) {
    Layout::onTouchMoved(t);
    // The touch is the view's own, so there is no inner widget whose tap has to be cancelled.
    handleMove(t, nullptr);
}

void ScrollView::onTouchEnded(const Touch& t) {
    Layout::onTouchEnded(t);
    handleRelease();
}

void ScrollView::onTouchCancelled(const Touch& t) {
    Layout::onTouchCancelled(t);
    handleRelease();
}

void ScrollView::onExit() {
    // A view removed in mid-touch may never see the release. With mTracking left set, onTouchBegan
    // would refuse new touches once the view is shown again.
    mTracking = mDragging = false;
    stopAutoScroll();
    Layout::onExit();
}

}  // namespace eng
