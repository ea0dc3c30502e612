#include "services/common_native.hpp"

#include "services/platform.hpp"
#include "host/host.hpp"

int CommonNative::getApiLevel() {
    auto* host = Platform::get().host;
    return host ? host->getApiLevel() : 0;
}
