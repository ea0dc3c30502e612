/*
 * Holds the one shared Platform, built on the first call to get.
 */
#include "services/platform.hpp"

Platform& Platform::get() {
    static Platform p;
    return p;
}
