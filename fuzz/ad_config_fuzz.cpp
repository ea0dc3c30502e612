// The ad-configuration service's answer is text from the network: whatever it holds, reading and
// applying it never crashes, and the lookups answer a number or the "absent" value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.hpp"
#include "services/morvix.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogQuiet(true), true);
    (void)quiet;
    Morvix::reset();
    Morvix::applyAnswer(std::string(reinterpret_cast<const char*>(data), size), "secret-key");
    for (const char* type : {"1", "2", "3", "4", "5", "6", "release_status"}) {
        int n = Morvix::getAdTypeCount(type);
        for (int i = -1; i <= n && i < 64; ++i) {
            Morvix::getAdNetwork(type, i);
            Morvix::getFrequency(type, i);
        }
    }
    return 0;
}
