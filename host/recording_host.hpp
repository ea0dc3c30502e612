// The host of headless play and tests: it does nothing a device would, and writes down every call
// with its arguments, in order, so a script or a test can read what the game asked for. Its
// rewarded videos come from a video source the game hands it (the desktop has no video network
// of its own); without one no video is ever ready unless a test says so (videoReady).
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace host {

class RecordingHost : public Host {
public:
    struct Call {
        std::string method;
        std::vector<std::string> args;  // each as written in text(): texts quoted, numbers plain
        std::string text() const;       // showLocalNotification("A reply", 2, 1)
    };
    struct Notice {
        std::string message;
        int seconds = 0;
    };
    // Where the host's rewarded videos come from: whether one is ready, and playing it; `closed`
    // is to be called once the player has closed it (the host then calls Callbacks::videoClosed).
    struct VideoSource {
        std::function<bool()> ready;
        std::function<void(std::function<void()> closed)> play;
    };

    void showShareDialog(const std::string& text, const std::string& app, const std::string& image) override;
    void trackEvent(const std::string& category, const std::string& action, const std::string& label) override;
    void showLocalNotification(const std::string& message, int seconds, int id) override;
    void cancelLocalNotification(int id) override;
    void showOpenUrl(const std::string& url) override;
    void showStorePage(const std::string& packageName) override;
    int getApiLevel() override;
    std::string getUniqueId() override;
    std::string getVersionNo() override;
    bool canShowVideo() override;
    void showVideo() override;

    const std::vector<Call>& calls() const { return mCalls; }
    std::vector<std::string> callTexts() const;          // calls() as text, one a call
    std::optional<Notice> pendingNotice(int id) const;   // shown and not cancelled since
    void clear();                                        // forgets the calls and the notices
    void setVideoSource(VideoSource source) { mVideoSource = std::move(source); }

    // What the recorded device answers.
    int apiLevel = 0;
    std::string uniqueId;
    std::string versionNo;
    bool videoReady = false;

protected:
    void record(std::string method, std::vector<std::string> args);
    static std::string quoted(const std::string& text);

private:
    std::vector<Call> mCalls;
    std::map<int, Notice> mPending;
    VideoSource mVideoSource;
};

}  // namespace host
