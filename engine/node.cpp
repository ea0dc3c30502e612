/*
 * Keeps a tree of nodes, carries life events down it and draws it in z-order. Every way of adding
 * ends in insertChild, which links parent and child and marks the list unsorted; the sort waits
 * until getChildren or visit needs the order. Parents own their children through shared pointers,
 * while the link back up is a raw pointer that removal and the destructor must clear. Actions and
 * scheduled steps live in the Director, filed under the node's address, so cleanup and the
 * destructor both take them out there. Drawing passes the world transform, opacity and colour down
 * through visit.
 */
#include "engine/node.hpp"

#include <algorithm>
#include <cmath>

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "engine/renderer.hpp"

namespace eng {

namespace {
// One count for all nodes, raised at each insertion. A node removed and added again gets a higher
// number and so lands above siblings of the same z-order.
unsigned gArrival = 0;
}

Node::~Node() {
    // Steps and actions hold raw owners; make sure none outlives this node.
    if (Director::exists()) {
        // The test above lets a node be destroyed when no director exists, as at shutdown.
        Director::get().scheduler().unscheduleAll(this);
        Director::get().actions().removeAll(this);
    }
    // A child that someone else still holds outlives this node, and its parent pointer would
    // dangle.
    for (auto& c : mChildren) c->mParent = nullptr;
}

// ---- tree

void Node::addChild(NodePtr child) {
    int z = child ? child->mZOrder : 0;
    insertChild(std::move(child), z);
}

void Node::addChild(NodePtr child, int zOrder) { insertChild(std::move(child), zOrder); }

void Node::addChild(NodePtr child, int zOrder, int tag) {
    if (child) child->mTag = tag;
    insertChild(std::move(child), zOrder);
}

void Node::addChild(NodePtr child, int zOrder, const std::string& name) {
    if (child) child->mName = name;
    insertChild(std::move(child), zOrder);
}

void Node::insertChild(NodePtr child, int z) {
    // A child that already has a parent is left where it is, not moved: take it out of the old
    // parent first. This keeps every node in one list at most.
    if (!child || child->mParent) return;
    child->mParent = this;
    child->mZOrder = z;
    child->mArrival = ++gArrival;
    mChildren.push_back(child);
    mChildrenDirty = true;
    // Under a running parent the child enters at once; otherwise it waits for the parent's own
    // onEnter to reach it.
    if (mRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    onChildrenChanged();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find_if(mChildren.begin(), mChildren.end(), [&](const NodePtr& c) { return c.get() == child; });
    if (it == mChildren.end()) return;
    NodePtr keep = *it;  // the child may be destroyed by the erase below
    // Exit and cleanup come while the parent link still stands, so overrides can still reach the
    // parent.
    if (keep->mRunning) keep->onExit();
    if (cleanup) keep->cleanup();
    keep->mParent = nullptr;
    // Searched again because onExit or cleanup may have added to or sorted the list, which would
    // leave the first iterator stale.
    mChildren.erase(std::find(mChildren.begin(), mChildren.end(), keep));
    onChildrenChanged();
}

void Node::removeFromParent(bool cleanup) {
    // When the parent held the last owner, this node is destroyed before the call returns, so
    // nothing may touch it afterwards.
    if (mParent) mParent->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // The list is moved out first so that handlers which change the children cannot disturb the
    // loop; a child they add goes into the emptied list and stays.
    auto children = std::move(mChildren);
    mChildren.clear();
    for (auto& c : children) {
        if (c->mRunning) c->onExit();
        if (cleanup) c->cleanup();
        c->mParent = nullptr;
    }
    onChildrenChanged();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (auto c = getChildByTag(tag)) removeChild(c.get(), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (auto c = getChildByName(name)) removeChild(c.get(), cleanup);
}

void Node::sortChildren() const {
    if (!mChildrenDirty) return;
    std::stable_sort(mChildren.begin(), mChildren.end(), [](const NodePtr& a, const NodePtr& b) {
        // Arrival settles equal z-orders. If A was added before B and goes from z 0 to 1 and back,
        // it sorts below B again.
        return a->mZOrder != b->mZOrder ? a->mZOrder < b->mZOrder : a->mArrival < b->mArrival;
    });
    mChildrenDirty = false;
}

const std::vector<NodePtr>& Node::getChildren() const {
    sortChildren();
    // This is the live list, not a copy: adding or removing while looping over it breaks the loop,
    // so onEnter and its like copy it first.
    return mChildren;
}

NodePtr Node::getChildByName(const std::string& name) const {
    for (auto& c : mChildren)
        if (c->mName == name) return c;
    return nullptr;
}

// Tags start at -1, so asking for -1 finds the first child that was never given one.
NodePtr Node::getChildByTag(int tag) const {
    for (auto& c : mChildren)
        if (c->mTag == tag) return c;
    return nullptr;
}

// A child is tested before its descendants, and its whole branch before the next sibling. This
// node's own name is not tested.
NodePtr Node::findDescendant(const std::string& name) const {
    for (auto& c : getChildren()) {
        if (c->mName == name) return c;
        if (auto d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    mZOrder = z;
    if (mParent) mParent->mChildrenDirty = true;
}

// ---- geometry

Affine Node::nodeToParentTransform() const {
    // Angles in the matrix run counter-clockwise with y up, hence the minus: 90 degrees gives cs 0
    // and sn -1, which sends (1, 0) to (0, -1).
    float rad = -mRotation * float(M_PI) / 180.f;  // clockwise degrees
    float cs = std::cos(rad), sn = std::sin(rad);
    // The anchor is a fraction of the size: (0.5, 0.5) of 100 by 40 is (50, 20). At scale 2,
    // unrotated and placed at (200, 100), tx is 200 - 100 = 100 and ty is 100 - 40 = 60.
    Vec2 ap{mAnchor.x * mContentSize.width, mAnchor.y * mContentSize.height};
    Affine t;
    t.a = cs * mScaleX;
    t.b = sn * mScaleX;
    t.c = -sn * mScaleY;
    t.d = cs * mScaleY;
    // The anchor point lands on the position.
    t.tx = mPosition.x - (t.a * ap.x + t.c * ap.y);
    t.ty = mPosition.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = mParent; p; p = p->mParent) t = p->nodeToParentTransform() * t;
    return t;
}

namespace {
// The upright box around the four moved corners, so a turned node's box can be larger than the
// node; 100 by 40 turned by 90 degrees gives 40 by 100.
Rect boundsOf(const Affine& t, Size s) {
    Vec2 pts[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({0, s.height}), t.apply({s.width, s.height})};
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

Rect Node::getBoundingBox() const { return boundsOf(nodeToParentTransform(), mContentSize); }
Rect Node::getWorldBoundingBox() const { return boundsOf(nodeToWorldTransform(), mContentSize); }

bool Node::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->mParent)
        if (!n->mVisible) return false;
    return mRunning;
}

uint8_t Node::getDisplayedOpacity() const {
    // Integer arithmetic rounds down: 128 under a parent displayed at 128 gives 64.
    if (mParent && mParent->mCascadeOpacity) return uint8_t(mOpacity * mParent->getDisplayedOpacity() / 255);
    return mOpacity;
}

Color3B Node::getDisplayedColor() const {
    if (!(mParent && mParent->mCascadeColor)) return mColor;
    Color3B p = mParent->getDisplayedColor();
    return {uint8_t(mColor.r * p.r / 255), uint8_t(mColor.g * p.g / 255), uint8_t(mColor.b * p.b / 255)};
}

// ---- life

void Node::onEnter() {
    // Set before the children are copied and entered: a child added by one of their handlers is
    // entered by insertChild and is not in the copy, so it enters once. Overrides must call this
    // version to keep that working.
    mRunning = true;
    auto children = getChildren();
    for (auto& c : children) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    auto children = getChildren();
    for (auto& c : children) c->onEnterTransitionDidFinish();
}

void Node::onExit() {
    mRunning = false;
    auto children = getChildren();
    for (auto& c : children) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    auto children = getChildren();
    for (auto& c : children) c->cleanup();
}

// ---- actions

void Node::runAction(ActionPtr action) {
    // The address files the action under this node and the weak pointer shows whether it still
    // lives. weak_from_this is empty until a shared pointer owns the node, as in its constructor.
    if (action) Director::get().actions().add(std::move(action), this, weak_from_this());
}

void Node::stopAllActions() { Director::get().actions().removeAll(this); }
void Node::stopAction(const ActionPtr& a) { Director::get().actions().remove(a.get()); }
void Node::stopActionByTag(int tag) { Director::get().actions().removeByTag(this, tag); }
size_t Node::getNumberOfRunningActions() const { return Director::get().actions().count(this); }

// ---- scheduled steps

void Node::schedule(std::function<void(float)> step, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    Director::get().scheduler().schedule(this, weak_from_this(), std::move(step), key, interval, repeat, delay);
}

void Node::scheduleOnce(std::function<void(float)> step, float delay, const std::string& key) {
    // Repeat counts the runs after the first, so 0 means a single run.
    schedule(std::move(step), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) { Director::get().scheduler().unschedule(this, key); }
void Node::unscheduleAllCallbacks() { Director::get().scheduler().unscheduleAll(this); }
bool Node::isScheduled(const std::string& key) const { return Director::get().scheduler().isScheduled(this, key); }
void Node::setScheduleIdleTest(const std::string& key, std::function<bool()> idle) {
    Director::get().scheduler().setIdleTest(this, key, std::move(idle));
}

// ---- drawing

void Node::visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity, Color3B parentColor) {
    if (!mVisible) return;
    Affine world = parentWorld * nodeToParentTransform();
    uint8_t opacity = uint8_t(mOpacity * parentOpacity / 255);
    Color3B color = {uint8_t(mColor.r * parentColor.r / 255), uint8_t(mColor.g * parentColor.g / 255),
                     uint8_t(mColor.b * parentColor.b / 255)};
    // Without cascading, children get the values this node was handed, not its own, so a fade from
    // higher up still passes through.
    uint8_t childOpacity = mCascadeOpacity ? opacity : parentOpacity;
    Color3B childColor = mCascadeColor ? color : parentColor;
    sortChildren();
    auto children = mChildren;  // a draw never changes the tree, but keep the loop safe anyway
    auto visitChild = [&](const NodePtr& child) {
        // The clip bounds are read per child, so children drawn after pushClip are tested against
        // this node's own clip as well.
        if (mSkipHidden && r.skipsHidden() && child->treeOutside(world, r.clipBounds())) return;
        child->visit(r, world, childOpacity, childColor);
    };
    size_t i = 0;
    // Children below zero are drawn behind this node and outside its clip; the second loop carries
    // on from the same i with the rest. Both depend on the sort above.
    for (; i < children.size() && children[i]->mZOrder < 0; ++i) visitChild(children[i]);
    draw(r, world, opacity, color);
    if (mClipping) r.pushClip(world, mContentSize);
    for (; i < children.size(); ++i) visitChild(children[i]);
    if (mClipping) r.popClip();
}

namespace {
// Letters may reach a little out of their label's box, an outline out of its shape.
constexpr float kBoxSlack = 32;

bool apart(const Rect& a, const Rect& b) {
    // Boxes that merely touch do not count as apart, so such a child is still drawn.
    return a.maxX() < b.minX() || b.maxX() < a.minX() || a.maxY() < b.minY() || b.maxY() < a.minY();
}
}  // namespace

// True only when nothing of this node's tree can show inside clip (design space): every node in
// it draws inside its box, and every box lies well outside. A hidden node draws nothing.
bool Node::treeOutside(const Affine& parentWorld, const Rect& clip) const {
    if (!mVisible) return true;
    if (!drawsInsideBox()) return false;
    Affine world = parentWorld * nodeToParentTransform();
    Rect box = boundsOf(world, mContentSize);
    // Widened on both sides, hence twice the slack in the size: a box from 100 to 150 becomes 68
    // to 182.
    Rect wide(box.minX() - kBoxSlack, box.minY() - kBoxSlack, box.size.width + 2 * kBoxSlack,
              box.size.height + 2 * kBoxSlack);
    if (!apart(wide, clip)) return false;
    // Children may reach beyond their parent's box, so each branch must pass the test itself; one
    // that might show keeps the whole tree drawn.
    for (auto& c : mChildren)
        if (!c->treeOutside(world, clip)) return false;
    return true;
}

}  // namespace eng
