// The calls that the showing of a reply and its outcome makes into other parts of the game (the
// mail screen's cells, the video offer and its dialog, the release of a follower's crowd) and into
// the host's analytics, kept in one place.
#pragma once
#include <memory>
#include <string>

class Common;
class TlLayout;

namespace reply_links {

std::shared_ptr<TlLayout> mailCell(Common& screen, const std::string& code);  // Common::getMailCell
void movieRetryDialog(Common& screen);  // the resend has been made
void showHeaderMovie(Common& screen);   // the resend offer in the header
// A follower the rules have just released: its crowd starts posting, the store is written, and the
// header and the footer's badges show the news.
void showFollowerRelease(Common& screen, int follower);
void trackEvent(const std::string& category, const std::string& action, const std::string& label);

}  // namespace reply_links
