#include "services/ad_manager.hpp"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/log.hpp"
#include "host/host.hpp"
#include "services/morvix.hpp"
#include "services/platform.hpp"
#include "services/service_settings.hpp"
#include "services/shown_screen.hpp"
#include "services/video_kit.hpp"

namespace Ads {

namespace {

// The house kit's own id ("tm-house-vid" in hexadecimal): no account anywhere, nothing secret.
constexpr const char* kHouseAppId = "746d2d686f7573652d766964";

std::optional<ServiceSettings>& settings() {
    static std::optional<ServiceSettings> s;
    return s;
}

const ServiceSettings& currentSettings() {
    if (!settings()) settings() = ServiceSettings::load();
    return *settings();
}

// The setting, when the player has made one: "0", "1", "host" or a network number.
std::optional<int> networkSetting() {
    std::string value = currentSettings().get("video_network");
    if (value.empty() || value == "config") return std::nullopt;
    if (value == "host") return AdManager::kHostVideo;
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    if (*end != '\0') {
        eng::log("video_network: \"%s\" is not 0, 1 or host; the configuration decides", value.c_str());
        return std::nullopt;
    }
    return int(n);
}

host::Host* host() { return Platform::get().host; }

}  // namespace

int AdManager::videoNetwork() {
    if (auto chosen = networkSetting()) return *chosen;
    return Morvix::getAdNetwork("5", 0);
}

std::string AdManager::applicationId() { return currentSettings().get("video_app_id", kHouseAppId); }

bool AdManager::canShowVideo() {
    switch (videoNetwork()) {
    case kNoVideo: return false;
    case kVideoKit: return VideoKit::isPrepared(applicationId());
    default: return host() && host()->canShowVideo();
    }
}

void AdManager::showVideo() {
    switch (videoNetwork()) {
    case kNoVideo: return;
    case kVideoKit: VideoKit::play(applicationId()); return;
    default:
        if (host()) host()->showVideo();
    }
}

// Type "1" names the banner network; nothing is ever shown on it.
void AdManager::hideBanner() { eng::log("banner hidden (network %d)", Morvix::getAdNetwork("1", 0)); }
void AdManager::hideRectangle() { eng::log("rectangle hidden (network %d)", Morvix::getAdNetwork("1", 0)); }

// Screens register with the kit when they are built; the one showing now was built before the
// configuration came and registers here, so that a video it starts is rewarded too.
void AdManager::initVideoKit() {
    VideoKit::initialize(applicationId());
    if (videoNetwork() != kVideoKit) return;
    auto delegate = std::dynamic_pointer_cast<VideoKitDelegate>(ShownScreen::current());
    if (delegate) VideoKit::setDelegate(applicationId(), delegate);
}

void AdManager::useSettings(const ServiceSettings& s) { settings() = s; }
void AdManager::reset() { settings().reset(); }

}  // namespace Ads
