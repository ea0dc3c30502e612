/*
 * Turns a share type into one of three fixed app names and hands it to the host's share dialog
 * with the text and picture. An unknown type is logged and goes no further.
 */
#include "services/app_share.hpp"

#include <iterator>

#include "engine/log.hpp"
#include "host/host.hpp"
#include "services/platform.hpp"

namespace ext {

const char* AppShare::appOf(int type) {
    static const char* const kApps[] = {"twitter.android", "facebook.katana", "line.android"};
    // Type 2 is the last valid one; -1 and 3 both give null.
    if (type < 0 || type >= int(std::size(kApps))) return nullptr;
    return kApps[type];
}

void AppShare::showShareDialog(const char* text, int type, const char* image) {
    const char* app = appOf(type);
    if (!app) {
        eng::log("share: no app for share type %d", type);
        return;
    }
    if (auto* host = Platform::get().host) host->showShareDialog(text ? text : "", app, image ? image : "");
}

}  // namespace ext
