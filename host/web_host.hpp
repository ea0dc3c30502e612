// The host of the game in a browser page. Every call is also recorded, as by the recording host.
//
//   share        the page's share sheet where the browser has one, else the clipboard; the share
//                sheet closes with a note when the clipboard took the text
//   analytics    one JSON line per event in "analytics.jsonl" of the save's folder, as on the desktop
//   addresses    http and https addresses open in a new tab that has no way back to the game; any
//                other scheme is refused and logged. The store page is the store's web page
//   API level    0: there is no phone platform under the page
//   notices      the browser's notifications, only where the player has allowed them and only
//                while the page is hidden; the delay is kept by the page, and a cancel withdraws
//                the notice, pending or shown. The leave is asked for once, at the first reply
//                that a follower will answer, or when the player switches the notices on
#pragma once
#include <string>

#include "host/recording_host.hpp"

namespace host {

class WebHost : public RecordingHost {
public:
    explicit WebHost(std::string dataDir = {});
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void showShareDialog(const std::string& text, const std::string& app, const std::string& image) override;
    void trackEvent(const std::string& category, const std::string& action, const std::string& label) override;
    void showLocalNotification(const std::string& message, int seconds, int id) override;
    void cancelLocalNotification(int id) override;
    void offerNotices(bool fromSwitch) override;
    void showOpenUrl(const std::string& url) override;
    void showStorePage(const std::string& packageName) override;
    int getApiLevel() override;

    // The page's share sheet or clipboard has answered; `note` is for the player (or empty).
    void shareFinished(const std::string& note);

private:
    void openAddress(const std::string& url);

    std::string mDataDir;
};

}  // namespace host
