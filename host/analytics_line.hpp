// The local record of analytics events: one JSON line per event, in "analytics.jsonl" of the
// player's data folder. The desktop and the browser keep it the same way.
#pragma once
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/log.hpp"

namespace host {

inline const char* analyticsFileName() { return "analytics.jsonl"; }

// The line for an event at `time` (whole seconds since the epoch).
inline std::string analyticsLine(long long time, const std::string& category, const std::string& action,
                                 const std::string& label) {
    nlohmann::ordered_json line = {{"time", time}, {"category", category}, {"action", action}, {"label", label}};
    // A text that is not UTF-8 is written with replacement characters rather than dropped.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Appends the event's line to the record in `dataDir`; a record that cannot be written is logged.
inline void appendAnalytics(const std::string& dataDir, long long time, const std::string& category,
                            const std::string& action, const std::string& label) {
    std::filesystem::path file = std::filesystem::path(dataDir) / analyticsFileName();
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << analyticsLine(time, category, action, label) << '\n';
    out.flush();
    if (!out) eng::log("analytics: could not write %s", file.string().c_str());
}

}  // namespace host
