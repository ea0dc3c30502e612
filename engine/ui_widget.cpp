/*
 * Turns the dispatcher's touches into press, click and cancel events for a node of the scene.
 * onEnter registers a listener and onExit removes it; in between, a touch accepted by onTouchBegan
 * runs through moves to an end or a cancel, with mTouching marking it as under way. Events are
 * also passed to the widget ancestors, and one of them can take the touch over with cancelTouch,
 * after which the widget's own callbacks stay silent until the next touch.
 */
#include "engine/ui_widget.hpp"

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

bool Widget::hitTest(Vec2 world) const {
    Size s = getContentSize();
    Vec2 p = convertToNodeSpace(world);
    // The point is tested in the widget's own space, so its position, scale and rotation are
    // accounted for. The edges count as inside.
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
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
    return mTouchEnabled && mEnabled && isShownOnScreen() && hitTest(p) && isClippingParentContainsPoint(p);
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
    // The sender stays the widget that began the touch, however far up this goes, so an ancestor
    // knows which one to call cancelTouch on. A widget with propagation off ends the chain.
    if (auto* parent = getWidgetParent()) parent->interceptTouchEvent(type, sender, t);
}

void Widget::cancelTouch() {
    // Canceled is fired once per touch at most. mTouching stays set, so later moves still reach
    // the ancestor that took over.
    if (!mTouching || mTakenOver) return;
    // The callback may remove the widget from the scene, so it is held until the call is over.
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
    // The flag is read again because the propagate call above may have led to cancelTouch; the
    // widget then hears Canceled and no Moved after it.
    if (!mTakenOver) fireTouch(TouchEventType::Moved);
}

void Widget::onTouchEnded(const Touch& t) {
    if (!mTouching) return;
    mTouching = false;
    mTouchEnded = t.location;
    // Both flags are read before setHighlighted clears the pressed look. Inside means the finger
    // was on the widget at its last move, as the end position itself is not tested.
    bool inside = mHighlighted && !mTakenOver;
    bool taken = mTakenOver;
    setHighlighted(false);
    propagate(TouchEventType::Ended, t);
    if (taken) return;
    if (!inside) return fireTouch(TouchEventType::Canceled);
    // A tap is reported in a fixed order: Ended, then onClicked, then the click callback.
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
    // Called even if setBright has just done so, since enabled may change while bright stays the
    // same. Overrides must therefore bear repeated calls.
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
        // Cleared before the ancestors are told, so a cancelTouch from one of them finds no touch
        // and fires nothing.
        mTouching = false;
        mHighlighted = false;
        propagate(TouchEventType::Canceled, Touch{mTouchMoved, mTouchBegan, mTouchMoved});
    }
    unregisterListener();
    Node::onExit();
}

void Widget::registerListener() {
    // Entering again without an exit would otherwise leave two listeners, and each touch would be
    // handled twice.
    unregisterListener();
    mListener = std::make_shared<TouchListener>();
    mListener->swallowTouches = mSwallow;
    // The listener holds the widget weakly, so it does not keep it alive. Each callback locks it
    // for the length of the call and does nothing if it is gone.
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
