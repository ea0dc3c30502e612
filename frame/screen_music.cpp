/*
 * Starts the music chosen for the current screen and follower; 0 starts nothing.
 */
#include "frame/common.hpp"
#include "sound/sounds.hpp"

void Common::setBgm() {
    auto* gm = GameManager::getInstance();
    if (int music = Sounds::bgmForScreen(gm->mScreenType, gm->mFollowerId)) Sounds::playBgm(music, true);
}
