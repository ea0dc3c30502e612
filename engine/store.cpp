#include "engine/store.hpp"

#include "engine/sqlite_store.hpp"

namespace eng {

std::unique_ptr<Store> Store::open(const std::string& path, std::string* error) {
    return SqliteStore::open(path, error);
}

}  // namespace eng
