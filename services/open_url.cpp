/*
 * Passes page addresses to the host: the store page and the official account both go through show,
 * so its address check covers them too.
 */
#include "services/open_url.hpp"

#include "engine/log.hpp"
#include "host/host.hpp"
#include "host/store_page.hpp"
#include "host/web_address.hpp"
#include "services/platform.hpp"
#include "services/service_settings.hpp"

void OpenUrl::show(const char* url) {
    if (!url) return;
    if (!host::isWebAddress(url)) {
        eng::log("refused to open an address that is not http or https");
        return;
    }
    if (auto* host = Platform::get().host) host->showOpenUrl(url);
    else eng::log("no host to open %s", url);
}

// The temporary string outlives the call, so the pointer stays valid inside show.
void OpenUrl::showStorePage(const std::string& packageName) { show(host::storePageUrl(packageName).c_str()); }

void OpenUrl::showOfficialAccount() { show(ServiceSettings::load().officialAccountUrl().c_str()); }
