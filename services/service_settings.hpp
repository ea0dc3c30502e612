// The settings of the outside services the game talks to (the ad-configuration service and its
// credentials, the device facts it is told, the official account's page). They are the player's,
// not the program's: simple "key=value" lines in services.conf in the player's config folder, each
// overridden by the environment variable TMITTER_<KEY in capitals> when that is set (even to
// nothing). Blank lines and lines starting with '#' are skipped; spaces around keys and values are
// dropped.
#pragma once
#include <map>
#include <string>

class ServiceSettings {
public:
    static ServiceSettings load();                             // services.conf, then the environment
    static ServiceSettings fromFile(const std::string& path);  // that file, then the environment
    static ServiceSettings fromText(const std::string& text);  // those lines, then the environment
    // $XDG_CONFIG_HOME/tmitter/services.conf, else ~/.config/tmitter/services.conf.
    static std::string defaultPath();
    static std::string environmentName(const std::string& key);  // "ad_config_url" → "TMITTER_AD_CONFIG_URL"

    std::string get(const std::string& key, const std::string& fallback = "") const;
    double getNumber(const std::string& key, double fallback) const;  // fallback when unset or not a number

    // The official account's page that the credits, the official-account dialog and my page open:
    // "official_account_url", or the game's own account when that is unset or empty.
    std::string officialAccountUrl() const;
    static constexpr const char* kOfficialAccountUrl = "https://example.com/tmitter/official";

private:
    std::map<std::string, std::string> mValues;  // from the file
};
