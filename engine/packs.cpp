/*
 * Reports every pack as arrived, so asking for one does nothing.
 */
#include "engine/packs.hpp"

namespace eng::packs {

bool startReady() { return true; }
float startProgress() { return 1; }
void need(const std::string&) {}
int arrivals() { return 0; }

}  // namespace eng::packs
