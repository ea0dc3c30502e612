// The ad-configuration service's answer is text from the network: whatever it holds, reading and
// applying it never crashes, the lookups answer a number or the "absent" value, and the log never
// carries the credentials in any form they could come back in. An answer taken in nests no deeper
// than the limit, so that a faulty depth check shows up long before inputs are deep enough to
// overflow the stack.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.hpp"
#include "services/morvix.hpp"

namespace {

// Characters JSON writes escaped and a control character, which is dropped when it is sent.
const std::string kSecret("se\"cr\\et\x01-key", 13);
// As set, as written in JSON, as sent, as sent and written in JSON.
const char* const kForms[] = {"se\"cr\\et\x01-key", "se\\\"cr\\\\et\\u0001-key", "se\"cr\\et-key",
                              "se\\\"cr\\\\et-key"};

void checkLine(const std::string& line) {
    for (const char* form : kForms)
        if (line.find(form) != std::string::npos) std::abort();
}

// How deep a document nests, without recursion.
int depthOf(const nlohmann::json& document) {
    int deepest = 0;
    std::vector<std::pair<const nlohmann::json*, int>> open{{&document, 1}};
    while (!open.empty()) {
        auto [value, depth] = open.back();
        open.pop_back();
        if (!value->is_structured()) continue;
        deepest = std::max(deepest, depth);
        for (const auto& child : *value) open.emplace_back(&child, depth + 1);
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogQuiet(true), eng::setLogSink(checkLine), true);
    (void)quiet;
    Morvix::reset();
    std::string answer(reinterpret_cast<const char*>(data), size);
    if (Morvix::applyAnswer(answer, kSecret) != Morvix::kUnreadable &&
        depthOf(nlohmann::json::parse(answer, nullptr, false)) > Morvix::kMaxDepth)
        std::abort();
    for (const char* type : {"1", "2", "3", "4", "5", "6", "release_status"}) {
        int n = Morvix::getAdTypeCount(type);
        for (int i = -1; i <= n && i < 64; ++i) {
            Morvix::getAdNetwork(type, i);
            Morvix::getFrequency(type, i);
        }
    }
    return 0;
}
