/*
 * Forwards calls to the screen's own members and to the platform's host, so that callers need only
 * the forward declarations in the header.
 */
#include "logic/reply_links.hpp"

#include "engine/log.hpp"
#include "frame/common.hpp"
#include "frame/platform.hpp"
#include "frame/tl_layout.hpp"
#include "host/host.hpp"

namespace reply_links {

std::shared_ptr<TlLayout> mailCell(Common& screen, const std::string& code) { return screen.getMailCell(code); }

void movieRetryDialog(Common& screen) { screen.createMovieRetryDialog(); }

void showHeaderMovie(Common& screen) { screen.showHeaderMovie(); }

void trackEvent(const std::string& category, const std::string& action, const std::string& label) {
    // Without a host the event is dropped and the caller carries on.
    if (auto* host = Platform::get().host) host->trackEvent(category, action, label);
}

}  // namespace reply_links
