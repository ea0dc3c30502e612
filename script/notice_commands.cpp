/*
 * Adds one check that sets the notice pending for a follower against what the script line expects.
 * A malformed line or a host that keeps no record ends in Error, while a well-formed line that
 * does not match ends in Failed with what was found instead.
 */
#include "script/notice_commands.hpp"

#include <string>

#include "script/script_runner.hpp"
#include "host/recording_host.hpp"
#include "services/platform.hpp"

namespace app {

namespace {

// The notices are numbered by story follower, 1 to 7.
int followerId(const std::string& word) {
    // The whole word is compared, so "01" or "3x" matches nothing and gives 0, which the command
    // below takes as a bad ID.
    for (int id = 1; id <= 7; ++id)
        if (word == std::to_string(id)) return id;
    return 0;
}

bool isWholeSeconds(const std::string& word) {
    // Digits only, with no sign or point, and nine at most, so 999999999 is the largest number
    // accepted.
    return !word.empty() && word.size() <= 9 && word.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

void addNoticeCommands(ScriptRunner& runner) {
    runner.addCommand("expect-notice", [](const ScriptLine& l, std::string& m) {
        int id = l.words.size() == 2 ? followerId(l.words[0]) : 0;
        if (id == 0 || (l.words[1] != "none" && !isWholeSeconds(l.words[1]))) {
            m = "usage: expect-notice ID SECONDS|none (ID 1 to 7)";
            return LineResult::Error;
        }
        auto* host = dynamic_cast<host::RecordingHost*>(Platform::get().host);
        if (!host) {
            m = "this host keeps no record of its notices";
            return LineResult::Error;
        }
        auto notice = host->pendingNotice(id);
        std::string seen = notice ? std::to_string(notice->seconds) : "none";
        // Both sides are text here, so one comparison serves "none" and the seconds alike, and
        // "060" does not equal "60".
        if (seen == l.words[1]) return LineResult::Ok;
        m = notice ? "notice " + l.words[0] + " is due in " + seen + " s: \"" + notice->message + "\""
                   : "no notice " + l.words[0] + " is pending";
        return LineResult::Failed;
    });
}

}  // namespace app
