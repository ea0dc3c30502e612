// The calls that a reply and its outcome make into other parts of the game (the mail screen's
// cells, the video offer and its dialog) and into the host's analytics, kept in one place. The
// ones whose part is not in yet stand in with what a player would still need (a log line) and
// are switched to the real operation as soon as that exists.
#pragma once
#include <memory>
#include <string>

class Common;
class TlLayout;

namespace reply_links {

std::shared_ptr<TlLayout> mailCell(Common& screen, const std::string& code);  // Common::getMailCell
void movieRetryDialog(Common& screen);  // the resend has been made
void showHeaderMovie(Common& screen);   // the resend offer in the header
void trackEvent(const std::string& category, const std::string& action, const std::string& label);

}  // namespace reply_links
