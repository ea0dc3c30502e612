/*
 * Keeps the player's language in the store and passes each switch to one replaceable action.
 */
#include "services/language_switch.hpp"

#include "engine/store.hpp"
#include "services/platform.hpp"
#include "state/keys.hpp"

namespace {
LanguageSwitch::Action& action() {
    static LanguageSwitch::Action a;
    return a;
}
}  // namespace

void LanguageSwitch::setAction(Action a) { action() = std::move(a); }

// The store is written first, so an action that calls current() finds the new language.
void LanguageSwitch::to(state::Language language) {
    if (eng::Store* store = Platform::get().store) state::startLanguage(*store, language, std::nullopt);
    if (action()) action()(language);
}

// A missing store and an unrecognised code both fall back to kFirstLanguage.
state::Language LanguageSwitch::current() {
    eng::Store* store = Platform::get().store;
    auto kept = store ? state::languageOfCode(state::get(*store, state::keys::language)) : std::nullopt;
    return kept.value_or(state::kFirstLanguage);
}

// Repeated switches alternate between En and ZhHant, whichever language came first.
state::Language LanguageSwitch::offered() {
    return current() == state::Language::En ? state::Language::ZhHant : state::Language::En;
}

std::string LanguageSwitch::nameOf(state::Language language) {
    return language == state::Language::En ? "English" : "中文";
}
