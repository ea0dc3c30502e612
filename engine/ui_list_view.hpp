// A vertical scroll view whose items are stacked from the top down, one under the other with a
// margin between them. The inner container is as tall as the items (at least the view's height).
// The layout is redone at once whenever the items change; forceDoLayout picks up items whose size
// changed after they were added.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ui_scroll_view.hpp"

namespace eng {

class ListView : public ScrollView {
public:
    enum class Gravity { Left, Center, Right };  // where items sit across the list

    ListView() = default;
    static std::shared_ptr<ListView> create() { return std::make_shared<ListView>(); }

    void pushBackCustomItem(NodePtr item);
    void insertCustomItem(NodePtr item, size_t index);  // past the end appends
    void removeItem(size_t index);
    void removeLastItem();
    void removeAllItems();
    const std::vector<NodePtr>& getItems() const { return mItems; }
    NodePtr getItem(size_t index) const;   // null out of range
    long getIndex(const Node* item) const;  // -1 when not an item

    void setItemsMargin(float m);
    float getItemsMargin() const { return mMargin; }
    void setGravity(Gravity g);
    Gravity getGravity() const { return mGravity; }

    void doLayout();
    void forceDoLayout() { doLayout(); }
    void setContentSize(Size s) override;

    // A list's children are its items.
    void addChild(NodePtr child) { pushBackCustomItem(std::move(child)); }
    void addChild(NodePtr child, int zOrder);
    void addChild(NodePtr child, int zOrder, int tag);
    void addChild(NodePtr child, int zOrder, const std::string& name);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool /*cleanup*/ = true) { removeAllItems(); }

protected:
    void refreshLayout() override { doLayout(); }

private:
    float itemX(const Node& item) const;

    std::vector<NodePtr> mItems;
    float mMargin = 0;
    Gravity mGravity = Gravity::Center;
};
using ListViewPtr = std::shared_ptr<ListView>;

}  // namespace eng
