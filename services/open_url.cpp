#include "services/open_url.hpp"

#include "engine/log.hpp"
#include "frame/platform.hpp"
#include "host/host.hpp"

void OpenUrl::show(const char* url) {
    if (!url) return;
    if (auto* host = Platform::get().host) host->showOpenUrl(url);
    else eng::log("no host to open %s", url);
}
