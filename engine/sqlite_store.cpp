#include "engine/sqlite_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace eng {

namespace {

// A save written by hand or by an older build may hold numbers that do not fit an int.
int truncToInt(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return int(std::clamp(std::trunc(v), lo, hi));
}

int clampToInt(long long v) {
    return int(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool textIsTrue(const std::string& s) {
    return s == "true" || s == "YES" || std::strtod(s.c_str(), nullptr) != 0;
}

std::string columnText(sqlite3_stmt* s, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(s, col))) : std::string();
}

}  // namespace

void SqliteStore::StmtDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = "store " + path + ": cannot open: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
    if (!store->prepareSchema() || !store->prepareStatements() || !store->load()) {
        if (error) *error = store->mError;
        return nullptr;
    }
    return store;
}

SqliteStore::~SqliteStore() {
    mUpsert.reset();
    mDelete.reset();
    sqlite3_close(mDb);
}

bool SqliteStore::fail(const std::string& what) {
    mError = "store " + mPath + ": " + what + ": " + sqlite3_errmsg(mDb);
    return false;
}

bool SqliteStore::exec(const char* sql) {
    return sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail(sql);
}

// Reading the version is the first access to the file, so it is also where a file that is not a
// database shows up.
bool SqliteStore::prepareSchema() {
    sqlite3_busy_timeout(mDb, 100);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(mDb, "PRAGMA user_version", -1, &raw, nullptr) != SQLITE_OK)
        return fail("cannot read");
    Stmt stmt(raw);
    if (sqlite3_step(raw) != SQLITE_ROW) return fail("cannot read");
    int version = sqlite3_column_int(raw, 0);
    stmt.reset();
    if (version > kSchemaVersion) {
        mError = "store " + mPath + ": written by a newer version of the game (schema " + std::to_string(version) +
                 ", this game reads " + std::to_string(kSchemaVersion) + ")";
        return false;
    }
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL")) return false;
    if (version == kSchemaVersion) return true;
    bool ok = exec("BEGIN IMMEDIATE") &&
              exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)") &&
              exec("PRAGMA user_version=1") && exec("COMMIT");
    if (!ok) rollback();
    return ok;
}

bool SqliteStore::prepareStatements() {
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* del = nullptr;
    int rc = sqlite3_prepare_v2(mDb,
                                "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                -1, &upsert, nullptr);
    mUpsert.reset(upsert);
    if (rc != SQLITE_OK) return fail("cannot prepare writes");
    rc = sqlite3_prepare_v2(mDb, "DELETE FROM kv WHERE key = ?1", -1, &del, nullptr);
    mDelete.reset(del);
    return rc == SQLITE_OK || fail("cannot prepare deletes");
}

bool SqliteStore::load() {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(mDb, "SELECT key, type, value FROM kv", -1, &raw, nullptr) != SQLITE_OK)
        return fail("cannot load");
    Stmt stmt(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        int type = sqlite3_column_int(raw, 1);
        if (type < 0 || type > 3) {
            // An unknown type code: keep the value as SQLite holds it.
            int cls = sqlite3_column_type(raw, 2);
            type = cls == SQLITE_INTEGER ? 1 : cls == SQLITE_FLOAT ? 2 : 3;
        }
        Item v;
        switch (type) {
        case 0: v = sqlite3_column_int64(raw, 2) != 0; break;
        case 1: v = clampToInt(sqlite3_column_int64(raw, 2)); break;
        case 2: v = float(sqlite3_column_double(raw, 2)); break;
        default: v = columnText(raw, 2); break;
        }
        mValues.insert_or_assign(columnText(raw, 0), std::move(v));
    }
    return rc == SQLITE_DONE || fail("cannot load");
}

const SqliteStore::Item* SqliteStore::find(const std::string& key) const {
    auto it = mValues.find(key);
    return it == mValues.end() ? nullptr : &it->second;
}

bool SqliteStore::has(const std::string& key) const { return find(key) != nullptr; }

bool SqliteStore::getBool(const std::string& key, bool def) const {
    const Item* v = find(key);
    if (!v) return def;
    switch (v->index()) {
    case 0: return std::get<bool>(*v);
    case 1: return std::get<int>(*v) != 0;
    case 2: return std::get<float>(*v) != 0;
    default: return textIsTrue(std::get<std::string>(*v));
    }
}

int SqliteStore::getInt(const std::string& key, int def) const {
    const Item* v = find(key);
    if (!v) return def;
    switch (v->index()) {
    case 0: return std::get<bool>(*v) ? 1 : 0;
    case 1: return std::get<int>(*v);
    case 2: return truncToInt(double(std::get<float>(*v)));
    default: return clampToInt(std::strtoll(std::get<std::string>(*v).c_str(), nullptr, 10));
    }
}

float SqliteStore::getFloat(const std::string& key, float def) const {
    const Item* v = find(key);
    if (!v) return def;
    switch (v->index()) {
    case 0: return std::get<bool>(*v) ? 1.0f : 0.0f;
    case 1: return float(std::get<int>(*v));
    case 2: return std::get<float>(*v);
    default: return std::strtof(std::get<std::string>(*v).c_str(), nullptr);
    }
}

std::string SqliteStore::getString(const std::string& key, const std::string& def) const {
    const Item* v = find(key);
    if (!v) return def;
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    return text(*v);
}

std::string SqliteStore::text(const Item& v) {
    switch (v.index()) {
    case 0: return std::get<bool>(v) ? "true" : "false";
    case 1: return std::to_string(std::get<int>(v));
    case 2: {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, std::get<float>(v));  // shortest text that reads back
        return std::string(buf, r.ptr);
    }
    default: return std::get<std::string>(v);
    }
}

// Writing a value the key already holds leaves it clean: the game rewrites the same keys every tick.
void SqliteStore::set(const std::string& key, Item v) {
    auto it = mValues.find(key);
    if (it == mValues.end()) {
        mValues.emplace(key, std::move(v));
    } else {
        if (it->second == v) return;
        it->second = std::move(v);
    }
    mDirty.insert(key);
}

void SqliteStore::erase(const std::string& key) {
    if (mValues.erase(key) > 0) mDirty.insert(key);
}

bool SqliteStore::writeKey(const std::string& key) {
    auto it = mValues.find(key);
    sqlite3_stmt* s = it == mValues.end() ? mDelete.get() : mUpsert.get();
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (it != mValues.end()) {
        const Item& v = it->second;
        sqlite3_bind_int(s, 2, int(v.index()));
        switch (v.index()) {
        case 0: sqlite3_bind_int(s, 3, std::get<bool>(v) ? 1 : 0); break;
        case 1: sqlite3_bind_int(s, 3, std::get<int>(v)); break;
        case 2: sqlite3_bind_double(s, 3, double(std::get<float>(v))); break;
        default: {
            const auto& str = std::get<std::string>(v);
            sqlite3_bind_text(s, 3, str.data(), int(str.size()), SQLITE_STATIC);
        }
        }
    }
    bool ok = sqlite3_step(s) == SQLITE_DONE || fail("cannot write \"" + key + "\"");
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return ok;
}

void SqliteStore::rollback() {
    if (!sqlite3_get_autocommit(mDb)) sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteStore::flush() {
    if (mDirty.empty()) return true;
    if (!exec("BEGIN IMMEDIATE")) return false;
    for (const auto& key : mDirty) {
        if (!writeKey(key)) {
            rollback();
            return false;
        }
    }
    if (!exec("COMMIT")) {
        rollback();
        return false;
    }
    mDirty.clear();
    mError.clear();
    return true;
}

std::vector<std::pair<std::string, std::string>> SqliteStore::dump() const {
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(mValues.size());
    for (const auto& [key, v] : mValues) out.emplace_back(key, text(v));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace eng
