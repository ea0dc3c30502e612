#include "engine/log.hpp"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {

namespace {
bool gQuiet = false;
std::function<void(const std::string&)> gSink;
// SDL makes its own log lock at the first line logged, unguarded: the save's writer may log
// before SDL is started, so the first line of two threads must not meet there.
std::mutex gSdlLog;
}  // namespace

void setLogSink(std::function<void(const std::string&)> sink) { gSink = std::move(sink); }

void setLogQuiet(bool quiet) { gQuiet = quiet; }

void log(const char* format, ...) {
    if (gQuiet && !gSink) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (gSink) gSink(line);
    if (gQuiet) return;
    std::lock_guard<std::mutex> hold(gSdlLog);
    SDL_Log("%s", line);
}

}  // namespace eng
