/*
 * Stands in for a device by logging calls and answering from preset values. Each host method first
 * appends its name and formatted arguments through record, then returns a public field, updates
 * the notices kept by id, or turns to the video source. The log and the notices are separate, so a
 * cancelled notice still leaves both of its calls in the log.
 */
#include "host/recording_host.hpp"

namespace host {

std::string RecordingHost::Call::text() const {
    std::string out = method + "(";
    for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
    return out + ")";
}

// Quotes and backslashes are escaped, so a text holding a quote and a comma cannot read as two
// arguments in Call::text. The text a"b is written as "a\"b".
std::string RecordingHost::quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void RecordingHost::record(std::string method, std::vector<std::string> args) {
    mCalls.push_back({std::move(method), std::move(args)});
}

void RecordingHost::showShareDialog(const std::string& text, const std::string& app, const std::string& image) {
    record("showShareDialog", {quoted(text), quoted(app), quoted(image)});
}

void RecordingHost::trackEvent(const std::string& category, const std::string& action, const std::string& label) {
    record("trackEvent", {quoted(category), quoted(action), quoted(label)});
}

void RecordingHost::showLocalNotification(const std::string& message, int seconds, int id) {
    record("showLocalNotification", {quoted(message), std::to_string(seconds), std::to_string(id)});
    // A second notice with the same id replaces the first. Nothing here counts the seconds down,
    // so it stays pending until it is cancelled or cleared.
    mPending[id] = {message, seconds};
}

void RecordingHost::cancelLocalNotification(int id) {
    record("cancelLocalNotification", {std::to_string(id)});
    mPending.erase(id);
}

void RecordingHost::showOpenUrl(const std::string& url) { record("showOpenUrl", {quoted(url)}); }
void RecordingHost::showStorePage(const std::string& packageName) { record("showStorePage", {quoted(packageName)}); }

int RecordingHost::getApiLevel() {
    record("getApiLevel", {});
    return apiLevel;
}

std::string RecordingHost::getUniqueId() {
    record("getUniqueId", {});
    return uniqueId;
}

std::string RecordingHost::getVersionNo() {
    record("getVersionNo", {});
    return versionNo;
}

bool RecordingHost::canShowVideo() {
    record("canShowVideo", {});
    // A source's answer wins even when it is false; videoReady counts only when no ready function
    // is set.
    return mVideoSource.ready ? mVideoSource.ready() : videoReady;
}

void RecordingHost::showVideo() {
    record("showVideo", {});
    // Without a source the call is only recorded, and videoClosed is not called.
    if (!mVideoSource.play) return;
    // The function handed over holds a plain pointer to this host, so the host must outlive the
    // playing video. The callback is looked up at closing time, not when play starts.
    mVideoSource.play([this] {
        if (callbacks().videoClosed) callbacks().videoClosed();
    });
}

std::vector<std::string> RecordingHost::callTexts() const {
    std::vector<std::string> out;
    for (const auto& c : mCalls) out.push_back(c.text());
    return out;
}

std::optional<RecordingHost::Notice> RecordingHost::pendingNotice(int id) const {
    auto it = mPending.find(id);
    if (it == mPending.end()) return std::nullopt;
    return it->second;
}

// The preset answers and the video source are kept.
void RecordingHost::clear() {
    mCalls.clear();
    mPending.clear();
}

}  // namespace host
