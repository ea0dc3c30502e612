/*
 * Looks through the running scene's direct children and returns the first that is a ShownScreen;
 * deeper nodes are not searched.
 */
#include "services/shown_screen.hpp"

#include "engine/director.hpp"

std::shared_ptr<ShownScreen> ShownScreen::current() {
    if (!eng::Director::exists()) return nullptr;
    auto scene = eng::Director::get().getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto screen = std::dynamic_pointer_cast<ShownScreen>(child)) return screen;
    return nullptr;
}
