#include "engine/log.hpp"

#include <SDL.h>

#include <cstdarg>

namespace eng {

namespace {
bool gQuiet = false;
}

void setLogQuiet(bool quiet) { gQuiet = quiet; }

void log(const char* format, ...) {
    if (gQuiet) return;
    va_list args;
    va_start(args, format);
    SDL_LogMessageV(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, format, args);
    va_end(args);
}

}  // namespace eng
