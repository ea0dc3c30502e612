/*
 * Makes list cells and adds up their heights: 10.6 and 10.6 give 20, not 21.
 */
#include "frame/tl_layout.hpp"

std::shared_ptr<TlLayout> TlLayout::create() { return std::make_shared<TlLayout>(); }

int TlLayout::sumHeights(const std::vector<eng::NodePtr>& items) {
    int sum = 0;
    for (const auto& item : items)
        if (auto cell = std::dynamic_pointer_cast<TlLayout>(item)) sum = int(float(sum) + cell->mHeight);
    return sum;
}
