/*
 * Hands analytics events to the platform's host, with null texts made empty; without a host the
 * event is dropped.
 */
#include "services/google_analytics.hpp"

#include "host/host.hpp"
#include "services/platform.hpp"

namespace ext {

void GoogleAnalytics::trackEvent(const char* category, const char* action, const char* label, int /*value*/) {
    if (auto* host = Platform::get().host) host->trackEvent(category ? category : "", action ? action : "", label ? label : "");
}

}  // namespace ext
