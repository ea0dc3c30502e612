/*
 * Adds a script line that checks, by id, whether the recording host holds a pending notice and in
 * how many seconds it is due; a mismatch is Failed, a line that cannot be checked is Error.
 */
#include "app/notice_commands.hpp"

#include <cstdlib>

#include "app/script_runner.hpp"
#include "frame/platform.hpp"
#include "host/recording_host.hpp"

namespace app {

void addNoticeCommands(ScriptRunner& runner) {
    runner.addCommand("expect-notice", [](const ScriptLine& l, std::string& m) {
        if (l.words.size() != 2) {
            m = "usage: expect-notice ID SECONDS|none";
            return LineResult::Error;
        }
        auto* host = dynamic_cast<host::RecordingHost*>(Platform::get().host);
        if (!host) {
            m = "this host keeps no record of its notices";
            return LineResult::Error;
        }
        auto notice = host->pendingNotice(std::atoi(l.words[0].c_str()));
        std::string seen = notice ? std::to_string(notice->seconds) : "none";
        // Compared as text, so "none" and a number share one test; the script must spell the
        // number as std::to_string prints it.
        if (seen == l.words[1]) return LineResult::Ok;
        m = notice ? "notice " + l.words[0] + " is due in " + seen + " s: \"" + notice->message + "\""
                   : "no notice " + l.words[0] + " is pending";
        return LineResult::Failed;
    });
}

}  // namespace app
