// The base of every touchable piece of the interface (buttons, panels, lists, text boxes).
// A widget takes single touches through the director's dispatcher with the priority of its place
// in the scene (topmost drawn first). A widget inside a scroll view shares its touch with it: once
// the finger has moved far enough the view scrolls and the widget hears Canceled, which is how a
// tap on a list cell is told from a scroll.
#pragma once
#include <functional>
#include <memory>

#include "engine/node.hpp"
#include "engine/touch.hpp"

namespace eng {

// Where the pictures of a widget come from: a file, or a frame of a loaded sprite sheet.
enum class TextureResType { Local, Plist };

class Widget : public Node {
public:
    enum class TouchEventType { Began, Moved, Ended, Canceled };
    using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Widget* sender)>;

    Widget();
    static std::shared_ptr<Widget> create() { return std::make_shared<Widget>(); }

    // ---- touch
    void setTouchEnabled(bool e) { mTouchEnabled = e; }
    bool isTouchEnabled() const { return mTouchEnabled; }
    void setSwallowTouches(bool s);                   // true by default: widgets below get nothing
    bool isSwallowTouches() const { return mSwallow; }
    void setPropagateTouchEvents(bool p) { mPropagate = p; }  // share touches with the scroll view around
    bool isPropagateTouchEvents() const { return mPropagate; }
    void addTouchEventListener(TouchCallback cb) { mTouchCallback = std::move(cb); }  // replaces the last
    void addClickEventListener(ClickCallback cb) { mClickCallback = std::move(cb); }  // ended inside
    // A finger is larger than some pictures: the touch area is the content rectangle grown evenly
    // around its middle to at least this size in design units (none by default). What is drawn
    // stays as it is; where the areas of two neighbours (widgets of one parent) meet, the one whose
    // picture is nearer takes the touch.
    void setLeastTouchSize(Size least) { mLeastTouch = least; }
    Rect getWorldTouchBox() const;  // the touch area, in world (design) space
    // The point in world (design) space lies in the widget's touch area.
    virtual bool hitTest(Vec2 world) const;
    // Also inside every clipping ancestor: a cell scrolled out of its list is not hit.
    bool isClippingParentContainsPoint(Vec2 world) const;
    Vec2 getTouchBeganPosition() const { return mTouchBegan; }
    Vec2 getTouchMovePosition() const { return mTouchMoved; }
    Vec2 getTouchEndPosition() const { return mTouchEnded; }

    // ---- look
    virtual void setEnabled(bool e);  // a disabled widget takes no touch; also sets bright
    bool isEnabled() const { return mEnabled; }
    void setBright(bool b);           // false: the dimmed (disabled) look
    bool isBright() const { return mBright; }
    void setHighlighted(bool h);      // the pressed look, kept while the finger is on the widget
    bool isHighlighted() const { return mHighlighted; }

    void onEnter() override;
    void onExit() override;

    // The scroll view around a widget hears its touches; the view takes a touch over by calling
    // cancelTouch on the widget that began it.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& t);
    void cancelTouch();
    Widget* getWidgetParent() const;  // the nearest ancestor that is a widget

protected:
    virtual bool onTouchBegan(const Touch& t);
    virtual void onTouchMoved(const Touch& t);
    virtual void onTouchEnded(const Touch& t);
    virtual void onTouchCancelled(const Touch& t);
    virtual void onPressStateChanged() {}  // enabled, bright or highlighted changed
    virtual void onClicked() {}            // a tap ended inside, before the click callback
    bool canTakeTouch(Vec2 p) const;
    void fireTouch(TouchEventType type);
    void propagate(TouchEventType type, const Touch& t);

private:
    void registerListener();
    void unregisterListener();
    Rect touchRect() const;  // the touch area in the widget's own space
    float distanceToPicture(Vec2 world) const;  // 0 on the content rectangle
    bool neighbourNearer(Vec2 world) const;

    TouchListenerPtr mListener;
    TouchCallback mTouchCallback;
    ClickCallback mClickCallback;
    Vec2 mTouchBegan, mTouchMoved, mTouchEnded;
    Size mLeastTouch;
    bool mTouchEnabled = false;
    bool mSwallow = true;
    bool mPropagate = true;
    bool mEnabled = true;
    bool mBright = true;
    bool mHighlighted = false;
    bool mTouching = false;   // this widget began the touch under way
    bool mTakenOver = false;  // the scroll view around took the touch over
};
using WidgetPtr = std::shared_ptr<Widget>;

}  // namespace eng
