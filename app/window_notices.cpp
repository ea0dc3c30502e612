/*
 * Connects the desktop window and its notices to the game: a focus change sets or cancels them, a
 * click opens a follower's thread, and each notice gets a name and picture. A click changes
 * nothing without a store, outside the in-game screens, or for a follower not yet released.
 */
#include "app/window_notices.hpp"

#include <filesystem>

#include "app/app_main.hpp"
#include "engine/file_utils.hpp"
#include "engine/store.hpp"
#include "frame/common.hpp"
#include "frame/format_name.hpp"
#include "frame/game_manager.hpp"
#include "services/platform.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"

namespace app {

namespace {
constexpr int kMailFollower = 6;
}

void windowInFront(bool inFront) {
    if (inFront) AppMain::getInstance()->localNotificationCancel();
    else AppMain::getInstance()->setLocalNotification();
}

void openNoticeThread(int follower) {
    auto* gm = GameManager::getInstance();
    eng::Store* store = Platform::get().store;
    if (!store || !isInGameScreen(gm->mScreenType)) return;
    if (!state::get(*store, state::keys::followerRelease(follower))) return;
    int type = follower == kMailFollower ? kScreenMail : kScreenReply;
    // That thread is already open, so it is not built again.
    if (gm->mScreenType == type && gm->mFollowerId == follower) return;
    gm->mFollowerId = follower;
    // Read before changeScreen, while mScreenType still names the screen being left.
    gm->mThreadOriginType = gm->mScreenType;
    Common::changeScreen(type, eng::Transition::moveInR(0.3f));
}

host::NoticeLook noticeLook(int follower) {
    eng::Value settings = state::getSettings();
    std::string picture = eng::FileUtils::get().fullPathFor("icon/" + formatName("tmitter_icon_%02d.png", follower));
    std::error_code ec;
    // Made absolute, so it does not depend on the working directory; it is empty when the icon is
    // not found or this fails.
    if (!picture.empty()) picture = std::filesystem::absolute(picture, ec).string();
    return {state::followerName(settings, follower), picture};
}

}  // namespace app
