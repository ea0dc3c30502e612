/*
 * Adds script commands that feed in an ad configuration, change the video network setting and
 * check whether the house video is playing. Bad arguments return Error with a usage text in m,
 * while a check that does not hold returns Failed and says what was found.
 */
#include "script/ad_commands.hpp"

#include <nlohmann/json.hpp>

#include "script/script_runner.hpp"
#include "services/ad_manager.hpp"
#include "services/house_video.hpp"
#include "services/morvix.hpp"
#include "services/service_settings.hpp"

namespace app {

namespace {

// ad-config JSON: the ad configuration arrives with that answer, as from the service (its
// "status" decides, as there, whether it is applied).
LineResult adConfig(const ScriptLine& l, std::string& m, const std::function<void(int)>& configAnswered) {
    // With exceptions turned off, malformed text gives a discarded value. That is not an object,
    // so it ends in the usage message as well.
    auto document = nlohmann::json::parse(l.rest, nullptr, false);
    if (!document.is_object() || !document.contains("status") || !document["status"].is_number()) {
        m = "usage: ad-config {\"status\": 200, \"5\": [{\"ad_network_id\": \"1\", \"frequency\": \"100\"}]}";
        return LineResult::Error;
    }
    int status = document["status"].get<int>();
    // Other statuses keep the earlier data: 500 stores nothing, yet isLoad is still set and the
    // callback still receives 500. The data goes in first so that the callback can already use it.
    if (status == 200 || status == 201 || status == 403) Morvix::setJsonData(document);
    Morvix::isLoad = true;
    configAnswered(status);
    return LineResult::Ok;
}

// video-network 0|1|host|config: the player's setting "video_network", as in services.conf.
LineResult videoNetwork(const ScriptLine& l, std::string& m) {
    bool known = l.words.size() == 1 && (l.words[0] == "0" || l.words[0] == "1" || l.words[0] == "host" ||
                                         l.words[0] == "config");
    if (!known) {
        m = "usage: video-network 0|1|host|config";
        return LineResult::Error;
    }
    Ads::AdManager::useSettings(ServiceSettings::fromText("video_network=" + l.words[0]));
    return LineResult::Ok;
}

// expect-video playing|none: the house video is (not) on the screen.
LineResult expectVideo(const ScriptLine& l, std::string& m) {
    if (l.words.size() != 1 || (l.words[0] != "playing" && l.words[0] != "none")) {
        m = "usage: expect-video playing|none";
        return LineResult::Error;
    }
    bool playing = HouseVideo::isPlaying();
    // Comparing the two truths covers both words: with "none" and no video, false equals false and
    // the line passes.
    if (playing == (l.words[0] == "playing")) return LineResult::Ok;
    m = playing ? "the house video is playing" : "no video is playing";
    return LineResult::Failed;
}

}  // namespace

void addAdCommands(ScriptRunner& runner, std::function<void(int status)> configAnswered) {
    // The lambda holds its own copy of the callback, which stays valid after this function
    // returns.
    runner.addCommand("ad-config", [configAnswered](const ScriptLine& l, std::string& m) {
        return adConfig(l, m, configAnswered);
    });
    runner.addCommand("video-network", videoNetwork);
    runner.addCommand("expect-video", expectVideo);
}

}  // namespace app
