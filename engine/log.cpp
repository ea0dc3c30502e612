/*
 * Formats printf-style messages once, then passes the line to an installed sink, to SDL's log
 * unless quiet, or to both.
 */
#include "engine/log.hpp"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>

namespace eng {

namespace {
bool gQuiet = false;
std::function<void(const std::string&)> gSink;
}  // namespace

void setLogSink(std::function<void(const std::string&)> sink) { gSink = std::move(sink); }

void setLogQuiet(bool quiet) { gQuiet = quiet; }

void log(const char* format, ...) {
    if (gQuiet && !gSink) return;
    // A longer message is cut to 1023 characters; vsnprintf still terminates it.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (gSink) gSink(line);
    if (!gQuiet) SDL_Log("%s", line);
}

}  // namespace eng
