/*
 * Thin forwards to the Common screen passed in and to the analytics wrapper, with no state kept
 * here; only the follower release strings several steps together.
 */
#include "frame/reply_links.hpp"

#include "frame/common.hpp"
#include "frame/tl_layout.hpp"
#include "services/google_analytics.hpp"

namespace reply_links {

std::shared_ptr<TlLayout> mailCell(Common& screen, const std::string& code) { return screen.getMailCell(code); }

void movieRetryDialog(Common& screen) { screen.createMovieRetryDialog(); }

void showHeaderMovie(Common& screen) { screen.showHeaderMovie(); }

void showFollowerRelease(Common& screen, int follower) {
    screen.mobFollowerRelease(follower);
    // The release is written out before the header and badges are redrawn.
    screen.mStore->flush();
    screen.updateHeader();
    screen.updateFooterBadge(true);
}

void trackEvent(const std::string& category, const std::string& action, const std::string& label) {
    ext::GoogleAnalytics::trackEvent(category.c_str(), action.c_str(), label.c_str());
}

}  // namespace reply_links
