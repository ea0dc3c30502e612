/*
 * Keeps an ordered list of items beside the inner container's children and stacks them from the
 * top. Adding, removing or resizing ends in doLayout, which first sizes the container from the
 * items and then places each one. The list and the container must hold the same nodes, so both are
 * changed together before the layout runs.
 */
#include "engine/ui_list_view.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
Size scaledSize(const Node& n) {
    Size s = n.getContentSize();
    return {s.width * std::fabs(n.getScaleX()), s.height * std::fabs(n.getScaleY())};
}
}  // namespace

void ListView::pushBackCustomItem(NodePtr item) { insertCustomItem(std::move(item), mItems.size()); }

void ListView::insertCustomItem(NodePtr item, size_t index) {
    // A null item, or one that already has a parent, is ignored, so a node cannot be listed twice.
    if (!item || item->getParent()) return;
    index = std::min(index, mItems.size());
    mItems.insert(mItems.begin() + long(index), item);
    getInnerContainer()->addChild(item);
    doLayout();
}

void ListView::addChild(NodePtr child, int zOrder) {
    if (child) child->setLocalZOrder(zOrder);
    pushBackCustomItem(std::move(child));
}

void ListView::addChild(NodePtr child, int zOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(std::move(child), zOrder);
}

void ListView::addChild(NodePtr child, int zOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(std::move(child), zOrder);
}

void ListView::removeItem(size_t index) {
    if (index >= mItems.size()) return;
    NodePtr item = mItems[index];
    mItems.erase(mItems.begin() + long(index));
    getInnerContainer()->removeChild(item.get());
    doLayout();
}

void ListView::removeLastItem() {
    if (!mItems.empty()) removeItem(mItems.size() - 1);
}

void ListView::removeChild(Node* child, bool cleanup) {
    long i = getIndex(child);
    // A node that is not an item falls through to the scroll view's own removal, which leaves the
    // list alone.
    if (i >= 0) return removeItem(size_t(i));
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllItems() {
    mItems.clear();
    getInnerContainer()->removeAllChildren();
    doLayout();
}

NodePtr ListView::getItem(size_t index) const { return index < mItems.size() ? mItems[index] : nullptr; }

long ListView::getIndex(const Node* item) const {
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == item) return long(i);
    return -1;
}

void ListView::setItemsMargin(float m) {
    mMargin = m;
    doLayout();
}

void ListView::setGravity(Gravity g) {
    mGravity = g;
    doLayout();
}

void ListView::setContentSize(Size s) {
    ScrollView::setContentSize(s);
    doLayout();
}

float ListView::itemX(const Node& item) const {
    float w = scaledSize(item).width, ax = item.getAnchorPoint().x;
    float inner = getInnerContainerSize().width;
    switch (mGravity) {
    case Gravity::Left: return ax * w;
    case Gravity::Right: return inner - (1 - ax) * w;
    // The anchor shifts the position so the item's middle lands on the container's: width 200,
    // item 50 and anchor 0 give 100 - 25 = 75.
    default: return inner / 2 + (ax - 0.5f) * w;
    }
}

void ListView::doLayout() {
    float total = 0;
    for (auto& item : mItems) total += scaledSize(*item).height;
    if (!mItems.empty()) total += mMargin * float(mItems.size() - 1);
    setInnerContainerSize({getInnerContainerSize().width, total});
    // Read back rather than taken from total, because the container is never shorter than the
    // view: items of 120 in a view of 300 start at 300, not 120.
    float top = getInnerContainerSize().height;
    for (auto& item : mItems) {
        Size s = scaledSize(*item);
        // Position refers to the anchor, so with top 300, height 40 and anchor 0.5 the item goes
        // to 280 and covers 260 to 300.
        item->setPosition(itemX(*item), top - (1 - item->getAnchorPoint().y) * s.height);
        top -= s.height + mMargin;
    }
}

}  // namespace eng
