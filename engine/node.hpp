// The node tree: every visible thing on screen is a Node with children drawn on top of it.
// Nodes are held by shared pointers; a screen kept by a weak pointer can never be touched after
// it has been replaced.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.hpp"

namespace eng {

class Node;
class Action;
class Renderer;
using NodePtr = std::shared_ptr<Node>;
using ActionPtr = std::shared_ptr<Action>;

constexpr unsigned kRepeatForever = ~0u;

class Node : public std::enable_shared_from_this<Node> {
public:
    static NodePtr create() { return std::make_shared<Node>(); }
    Node() = default;
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // ---- identity
    const std::string& getName() const { return mName; }
    void setName(const std::string& n) { mName = n; }
    int getTag() const { return mTag; }
    void setTag(int t) { mTag = t; }

    // ---- tree
    void addChild(NodePtr child);
    void addChild(NodePtr child, int zOrder);
    void addChild(NodePtr child, int zOrder, int tag);
    void addChild(NodePtr child, int zOrder, const std::string& name);
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    Node* getParent() const { return mParent; }
    const std::vector<NodePtr>& getChildren() const;  // sorted by z-order, then by order of adding
    NodePtr getChildByName(const std::string& name) const;
    NodePtr getChildByTag(int tag) const;
    template <class T> std::shared_ptr<T> getChildByName(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(getChildByName(name));
    }
    template <class T> std::shared_ptr<T> getChildByTag(int tag) const {
        return std::dynamic_pointer_cast<T>(getChildByTag(tag));
    }
    // The first node of that name anywhere below this one, depth first.
    NodePtr findDescendant(const std::string& name) const;

    // ---- geometry
    int getLocalZOrder() const { return mZOrder; }
    void setLocalZOrder(int z);
    Vec2 getPosition() const { return mPosition; }
    void setPosition(Vec2 p) { mPosition = p; }
    void setPosition(float x, float y) { mPosition = {x, y}; }
    float getPositionX() const { return mPosition.x; }
    float getPositionY() const { return mPosition.y; }
    void setPositionX(float x) { mPosition.x = x; }
    void setPositionY(float y) { mPosition.y = y; }
    Vec2 getAnchorPoint() const { return mAnchor; }
    void setAnchorPoint(Vec2 a) { mAnchor = a; }
    Size getContentSize() const { return mContentSize; }
    virtual void setContentSize(Size s) { mContentSize = s; }
    float getScale() const { return mScaleX; }
    float getScaleX() const { return mScaleX; }
    float getScaleY() const { return mScaleY; }
    void setScale(float s) { mScaleX = mScaleY = s; }
    void setScale(float sx, float sy) { mScaleX = sx; mScaleY = sy; }
    void setScaleX(float s) { mScaleX = s; }
    void setScaleY(float s) { mScaleY = s; }
    float getRotation() const { return mRotation; }
    void setRotation(float degreesClockwise) { mRotation = degreesClockwise; }
    bool isVisible() const { return mVisible; }
    virtual void setVisible(bool v) { mVisible = v; }

    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    Vec2 convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }
    Rect getBoundingBox() const;  // in the parent's space
    Rect getWorldBoundingBox() const;
    // Shown on screen: this node and every ancestor visible, and attached to the running scene.
    bool isShownOnScreen() const;

    // ---- colour and opacity
    uint8_t getOpacity() const { return mOpacity; }
    void setOpacity(uint8_t o) { mOpacity = o; }
    uint8_t getDisplayedOpacity() const;
    bool isCascadeOpacityEnabled() const { return mCascadeOpacity; }
    void setCascadeOpacityEnabled(bool v) { mCascadeOpacity = v; }
    Color3B getColor() const { return mColor; }
    virtual void setColor(Color3B c) { mColor = c; }
    Color3B getDisplayedColor() const;
    bool isCascadeColorEnabled() const { return mCascadeColor; }
    void setCascadeColorEnabled(bool v) { mCascadeColor = v; }

    // ---- life on the running scene
    bool isRunning() const { return mRunning; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void cleanup();  // stops actions and scheduled steps, here and below

    // ---- actions
    void runAction(ActionPtr action);
    void stopAllActions();
    void stopAction(const ActionPtr& action);
    void stopActionByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // ---- scheduled steps: interval 0 means every frame; repeat counts the runs after the first
    void schedule(std::function<void(float)> step, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(std::function<void(float)> step, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // For a step run every frame: while idle() holds, it has nothing to do and the window may sleep.
    void setScheduleIdleTest(const std::string& key, std::function<bool()> idle);

    // ---- drawing
    void visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity, Color3B parentColor);
    virtual void draw(Renderer&, const Affine& /*world*/, uint8_t /*opacity*/, Color3B /*color*/) {}
    // Children are clipped to this node's rectangle while drawn (scroll views).
    void setClippingEnabled(bool v) { mClipping = v; }
    bool isClippingEnabled() const { return mClipping; }
    // A child whose whole tree lies outside the rectangle drawing is clipped to (the screen, a
    // list's view) is passed over: for a node with many children of which few show (a list's items).
    void setSkippingHiddenChildren(bool v) { mSkipHidden = v; }
    // What draw() draws stays inside the node's rectangle (give or take a few points for letters
    // that reach out of their line): the tree can be passed over by its rectangles alone.
    virtual bool drawsInsideBox() const { return true; }

    // ---- free data a game may hang on a node
    void setUserData(std::shared_ptr<void> d) { mUserData = std::move(d); }
    const std::shared_ptr<void>& getUserData() const { return mUserData; }

protected:
    virtual void onChildrenChanged() {}

private:
    void sortChildren() const;
    bool treeOutside(const Affine& parentWorld, const Rect& clip) const;
    void insertChild(NodePtr child, int z);

    std::string mName;
    int mTag = -1;
    Node* mParent = nullptr;
    mutable std::vector<NodePtr> mChildren;
    mutable bool mChildrenDirty = false;
    unsigned mArrival = 0;
    int mZOrder = 0;
    Vec2 mPosition;
    Vec2 mAnchor{0, 0};
    Size mContentSize;
    float mScaleX = 1, mScaleY = 1, mRotation = 0;
    bool mVisible = true;
    uint8_t mOpacity = 255;
    bool mCascadeOpacity = false;
    Color3B mColor;
    bool mCascadeColor = false;
    bool mRunning = false;
    bool mClipping = false;
    bool mSkipHidden = false;
    std::shared_ptr<void> mUserData;
};

}  // namespace eng
