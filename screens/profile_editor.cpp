/*
 * Defines the profile page and text-field hooks as no-ops; the text check returns false for every
 * string.
 */
#include "frame/common.hpp"

void Common::createProfilePage(bool) {}
bool Common::checkTextValidate(const std::string&) { return false; }
void Common::editingDidBegin(eng::TextField*) {}
void Common::editingDidEnd(eng::TextField*) {}
void Common::textChanged(eng::TextField*, const std::string&) {}
void Common::editingReturn(eng::TextField*) {}
