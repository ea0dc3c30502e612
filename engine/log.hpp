// The engine's log: one line per call, to standard error (and the platform's log where it has one).
#pragma once
#include <functional>
#include <string>

namespace eng {
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setLogQuiet(bool quiet);  // tests and benchmarks silence the log
// Every line also goes to the sink while one is set (tests read what was logged).
void setLogSink(std::function<void(const std::string&)> sink);
}  // namespace eng
