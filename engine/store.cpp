/*
 * Hands out revision numbers and key families, and opens the SQLite store behind the interface.
 */
#include "engine/store.hpp"

#include <atomic>

#include "engine/sqlite_store.hpp"

namespace eng {

uint64_t Store::nextRevision() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

uint64_t Store::familyRevision(const std::string&) const { return nextRevision(); }

std::string_view Store::familyOf(std::string_view key) {
    // Trims only the tail: "a1_b2_" gives "a1_b" and "12" an empty view, which borrows the
    // caller's characters.
    size_t end = key.size();
    while (end > 0 && ((key[end - 1] >= '0' && key[end - 1] <= '9') || key[end - 1] == '_')) --end;
    return key.substr(0, end);
}

std::unique_ptr<Store> Store::open(const std::string& path, std::string* error) {
    return SqliteStore::open(path, error);
}

}  // namespace eng
