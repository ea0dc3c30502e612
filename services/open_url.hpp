// Leaving the game for a web page: promotion tmeets, the official account, the review links.
// The host decides what it opens (a desktop opens http and https addresses only).
#pragma once
#include <string>

class OpenUrl {
public:
    static void show(const char* url);  // opens the address outside the game; nothing without a host
    // The game's page in the app store, for the package named in the story ("app"/"PACKAGE_NAME").
    static void showStorePage(const std::string& packageName);
    // The official account's page: the setting "official_account_url" (service_settings.hpp).
    static void showOfficialAccount();
};
