/*
 * Carries a touch from the director's dispatcher to a widget's callbacks, sharing it on the way
 * with the widgets around it. The listener lives from onEnter to onExit; the began handler decides
 * whether the widget takes the touch, and the later handlers do nothing unless it did. Of two
 * flags, mTouching marks a touch under way, and mTakenOver silences the widget's own callbacks
 * while its ancestors may still hear the touch. The pressed look doubles as the record of whether
 * the finger was last inside, which decides a click.
 */
#include "engine/ui_widget.hpp"

#include <algorithm>
#include <cmath>

#include "engine/director.hpp"

namespace eng {

Widget::Widget() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

// ---- touch

void Widget::setSwallowTouches(bool s) {
    mSwallow = s;
    if (mListener) mListener->swallowTouches = s;
}

Rect Widget::touchRect() const {
    Size s = getContentSize();
    // The least size is in world units, so dividing by the node's scale brings it into local ones.
    // Content 40 × 30 at scale 0.5 with a least size of 60 × 60 needs 120 × 120 locally: gx is 40,
    // gy is 45, and the result is {-40, -45, 120, 120}. A side already large enough, or scaled to
    // zero, does not grow.
    if (mLeastTouch.width <= 0 && mLeastTouch.height <= 0) return {0, 0, s.width, s.height};
    Affine w = nodeToWorldTransform();
    float sx = std::hypot(w.a, w.b), sy = std::hypot(w.c, w.d);
    float gx = sx > 0 ? std::max(0.0f, mLeastTouch.width / sx - s.width) / 2 : 0;
    float gy = sy > 0 ? std::max(0.0f, mLeastTouch.height / sy - s.height) / 2 : 0;
    return {-gx, -gy, s.width + 2 * gx, s.height + 2 * gy};
}

Rect Widget::getWorldTouchBox() const {
    Rect r = touchRect();
    Affine w = nodeToWorldTransform();
    Vec2 a = w.apply(r.origin), b = w.apply({r.maxX(), r.maxY()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool Widget::hitTest(Vec2 world) const { return touchRect().contains(convertToNodeSpace(world)); }

float Widget::distanceToPicture(Vec2 world) const {
    Rect box = getWorldBoundingBox();
    float dx = std::max({box.minX() - world.x, 0.0f, world.x - box.maxX()});
    float dy = std::max({box.minY() - world.y, 0.0f, world.y - box.maxY()});
    return std::hypot(dx, dy);
}

bool Widget::neighbourNearer(Vec2 world) const {
    // Zero means the touch is on the picture itself or no least size is set, and then no neighbour
    // can win. The comparison below is strict, so at equal distances this widget does not yield.
    float mine = mLeastTouch.width > 0 || mLeastTouch.height > 0 ? distanceToPicture(world) : 0;
    if (mine == 0 || !getParent()) return false;
    for (auto& c : getParent()->getChildren()) {
        auto* w = dynamic_cast<const Widget*>(c.get());
        // Asks hitTest rather than canTakeTouch, which could come back here through the neighbour
        // and recurse without end.
        if (!w || w == this || !w->mTouchEnabled || !w->mEnabled || !w->isShownOnScreen() || !w->hitTest(world)) continue;
        if (w->distanceToPicture(world) < mine) return true;
    }
    return false;
}

bool Widget::isClippingParentContainsPoint(Vec2 world) const {
    for (const Node* n = getParent(); n; n = n->getParent())
        if (n->isClippingEnabled() && !n->getWorldBoundingBox().contains(world)) return false;
    return true;
}

Widget* Widget::getWidgetParent() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    return nullptr;
}

bool Widget::canTakeTouch(Vec2 p) const {
    return mTouchEnabled && mEnabled && isShownOnScreen() && hitTest(p) && isClippingParentContainsPoint(p) &&
           !neighbourNearer(p);
}

void Widget::fireTouch(TouchEventType type) {
    if (mTouchCallback) mTouchCallback(this, type);
}

void Widget::propagate(TouchEventType type, const Touch& t) {
    if (!mPropagate) return;
    if (auto* parent = getWidgetParent()) parent->interceptTouchEvent(type, this, t);
}

// Plain widgets pass a touch further up, so a button in a panel in a list still reaches the list.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& t) {
    if (!mPropagate) return;
    if (auto* parent = getWidgetParent()) parent->interceptTouchEvent(type, sender, t);
}

void Widget::cancelTouch() {
    // mTouching stays set, so later moves and the end still reach the ancestors. The flag goes up
    // before the callback, so a second call from inside it returns at once, and keep holds the
    // widget should the callback drop its last owner.
    if (!mTouching || mTakenOver) return;
    auto keep = shared_from_this();
    mTakenOver = true;
    setHighlighted(false);
    fireTouch(TouchEventType::Canceled);
}

bool Widget::onTouchBegan(const Touch& t) {
    mTouching = false;
    mTakenOver = false;
    if (!canTakeTouch(t.location)) return false;
    mTouching = true;
    mTouchBegan = mTouchMoved = t.location;
    setHighlighted(true);
    propagate(TouchEventType::Began, t);
    fireTouch(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(const Touch& t) {
    if (!mTouching) return;
    mTouchMoved = t.location;
    if (!mTakenOver) setHighlighted(hitTest(t.location) && isClippingParentContainsPoint(t.location));
    propagate(TouchEventType::Moved, t);
    // Tested again because propagate may have led an ancestor to call cancelTouch, which has
    // already sent Canceled.
    if (!mTakenOver) fireTouch(TouchEventType::Moved);
}

void Widget::onTouchEnded(const Touch& t) {
    if (!mTouching) return;
    mTouching = false;
    mTouchEnded = t.location;
    // Both are read before setHighlighted(false) wipes the pressed state, which the last move left
    // and which decides here in place of the end's own location. With mTouching already false, a
    // cancelTouch during propagate does nothing.
    bool inside = mHighlighted && !mTakenOver;
    bool taken = mTakenOver;
    setHighlighted(false);
    propagate(TouchEventType::Ended, t);
    if (taken) return;
    if (!inside) return fireTouch(TouchEventType::Canceled);
    fireTouch(TouchEventType::Ended);
    onClicked();
    if (mClickCallback) mClickCallback(this);
}

void Widget::onTouchCancelled(const Touch& t) {
    if (!mTouching) return;
    mTouching = false;
    mTouchEnded = t.location;
    bool taken = mTakenOver;
    setHighlighted(false);
    propagate(TouchEventType::Canceled, t);
    if (!taken) fireTouch(TouchEventType::Canceled);
}

// ---- look

void Widget::setEnabled(bool e) {
    mEnabled = e;
    setBright(e);
    onPressStateChanged();
}

void Widget::setBright(bool b) {
    if (mBright == b) return;
    mBright = b;
    onPressStateChanged();
}

void Widget::setHighlighted(bool h) {
    if (mHighlighted == h) return;
    mHighlighted = h;
    onPressStateChanged();
}

// ---- life

void Widget::onEnter() {
    Node::onEnter();
    registerListener();
}

void Widget::onExit() {
    // A widget leaving in the middle of its touch lets the scroll view around it finish too;
    // the widget itself is gone and hears nothing more.
    if (mTouching) {
        // Cleared first, so a cancelTouch answering the propagate below has no effect.
        mTouching = false;
        mHighlighted = false;
        propagate(TouchEventType::Canceled, Touch{mTouchMoved, mTouchBegan, mTouchMoved});
    }
    unregisterListener();
    Node::onExit();
}

void Widget::registerListener() {
    unregisterListener();
    mListener = std::make_shared<TouchListener>();
    mListener->swallowTouches = mSwallow;
    // The widget owns the listener, so a strong capture here would keep both alive for ever.
    // Locking also holds the widget for the length of a handler.
    std::weak_ptr<Node> weak = weak_from_this();
    auto with = [weak](auto fn) {
        return [weak, fn](const Touch& t) {
            if (auto n = weak.lock()) fn(static_cast<Widget*>(n.get()), t);
        };
    };
    mListener->onBegan = [weak](const Touch& t) {
        auto n = weak.lock();
        return n && static_cast<Widget*>(n.get())->onTouchBegan(t);
    };
    mListener->onMoved = with([](Widget* w, const Touch& t) { w->onTouchMoved(t); });
    mListener->onEnded = with([](Widget* w, const Touch& t) { w->onTouchEnded(t); });
    mListener->onCancelled = with([](Widget* w, const Touch& t) { w->onTouchCancelled(t); });
    Director::get().touches().addWithSceneGraphPriority(mListener, shared_from_this());
}

void Widget::unregisterListener() {
    if (!mListener) return;
    if (Director::exists()) Director::get().touches().remove(mListener);
    mListener.reset();
}

}  // namespace eng
