/*
 * Touches each process-wide object so that it exists, and on destruction ends the director and
 * restores the search folders.
 */
#include "engine/runtime.hpp"

#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/notification_center.hpp"
#include "engine/sprite.hpp"
#include "engine/texture.hpp"

namespace eng {

EngineRuntime::EngineRuntime() {
    NotificationCenter::get();
    // Assigned, so state from an earlier run does not carry over.
    Clock::get() = Clock{};
    mSearchPaths = FileUtils::get().searchPaths();
    TextureCache::get();
    SpriteFrameCache::get();
    Director::get();
}

EngineRuntime::~EngineRuntime() {
    Director::destroy();
    auto& files = FileUtils::get();
    files.clearSearchPaths();
    for (auto& p : mSearchPaths) files.addSearchPath(p);
}

}  // namespace eng
