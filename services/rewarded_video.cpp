/*
 * Decides whether a rewarded video may start and what its end means, leaving the playing to the
 * caller.
 */
#include "services/rewarded_video.hpp"

#include "engine/store.hpp"
#include "services/ad_manager.hpp"
#include "state/keys.hpp"

namespace Ads {

const char* offerAction(bool afterBlock) {
    return afterBlock ? "動画広告_ブロック後_リプライ再送信" : "動画広告_リプライ再送信";
}

WatchStart startWatch(eng::Store& store) {
    if (!AdManager::canShowVideo()) return {};
    int playing = state::get(store, state::keys::playBgmId);
    state::set(store, state::keys::beforeBgmId, playing);
    store.flush();
    return {true, playing};
}

// The caller owns `handled` and must set it to false before the next video, or its end yields
// Again.
VideoEnd endOfVideo(bool& handled, bool retryPending) {
    if (handled) return VideoEnd::Again;
    handled = true;
    return retryPending ? VideoEnd::Rewarded : VideoEnd::Over;
}

}  // namespace Ads
