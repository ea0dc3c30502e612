// The engine's log: one line per call, to standard error (and the platform's log where it has one).
#pragma once

namespace eng {
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setLogQuiet(bool quiet);  // tests and benchmarks silence the log
}  // namespace eng
