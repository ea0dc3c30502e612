/*
 * Passes each call straight to the platform's host with its arguments unchanged. Nothing is
 * remembered here, so a notice can be cancelled only by the id it was shown under.
 */
#include "services/local_notification.hpp"

#include "host/host.hpp"
#include "services/platform.hpp"

void LocalNotification::show(const std::string& message, int seconds, int id) {
    if (auto* host = Platform::get().host) host->showLocalNotification(message, seconds, id);
}

void LocalNotification::cancel(int id) {
    if (auto* host = Platform::get().host) host->cancelLocalNotification(id);
}

void LocalNotification::offer(bool fromSwitch) {
    if (auto* host = Platform::get().host) host->offerNotices(fromSwitch);
}
