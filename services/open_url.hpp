// Leaving the game for a web page: promotion tmeets, the official account, the review links.
// The host decides what it opens (a desktop opens http and https addresses only).
#pragma once

class OpenUrl {
public:
    static void show(const char* url);  // opens the address outside the game; nothing without a host
};
