/*
 * Forwards the API level query to the platform's host, if any.
 */
#include "services/common_native.hpp"

#include "host/host.hpp"
#include "services/platform.hpp"

int CommonNative::getApiLevel() {
    auto* host = Platform::get().host;
    return host ? host->getApiLevel() : 0;
}
