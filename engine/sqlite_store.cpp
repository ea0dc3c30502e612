#include "engine/sqlite_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cmath>
#include <cstdio>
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

// ---- Test hooks, each off unless its environment variable is set; read at every flush.
//   TM_FLUSH_JOURNAL=path  each flush appends "begin N<tab>entries" just before its COMMIT and
//                          "commit N" once the COMMIT has returned (N counts the flushes of the
//                          process that had something to write; an entry is key=value, or the
//                          bare key of an erased one)
//   TM_FLUSH_STOP_AT=N     flush N kills the process half-way through its rows, before the COMMIT
//   TM_FLUSH_FAIL=N        every flush from N on fails half-way through its rows, as on a full disk

long gFlushes = 0;

long envNumber(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::strtol(v, nullptr, 10) : 0;
}

const char* journalPath() {
    const char* p = std::getenv("TM_FLUSH_JOURNAL");
    return p && *p ? p : nullptr;
}

// '%', '=', tabs, line breaks and the other control bytes as %XX, so a line splits back cleanly.
std::string journalEscape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f || c == '%' || c == '=') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

// One write per line with O_APPEND: a process killed at any moment leaves whole lines behind.
void appendJournal(const std::string& line) {
    const char* path = journalPath();
    if (!path) return;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string text = line + "\n";
    [[maybe_unused]] ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
}

bool unusableCode(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

void SqliteStore::StmtDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string* error, OpenFault* fault) {
    if (fault) *fault = OpenFault::Access;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = "store " + path + ": cannot open: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
    if (!store->prepareSchema() || !store->checkPages() || !store->prepareStatements() ||
        !store->useWriteAheadLog() || !store->load()) {
        if (error) *error = store->mError;
        if (fault && store->mFault == OpenFault::Unusable) *fault = OpenFault::Unusable;
        return nullptr;
    }
    if (fault) *fault = OpenFault::None;
    return store;
}

SqliteStore::~SqliteStore() {
    mUpsert.reset();
    mDelete.reset();
    sqlite3_close(mDb);
}

bool SqliteStore::fail(const std::string& what) {
    mError = "store " + mPath + ": " + what + ": " + sqlite3_errmsg(mDb);
    if (unusableCode(sqlite3_extended_errcode(mDb))) mFault = OpenFault::Unusable;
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
        mFault = OpenFault::Unusable;
        mError = "store " + mPath + ": written by a newer version of the game (schema " + std::to_string(version) +
                 ", this game reads " + std::to_string(kSchemaVersion) + ")";
        return false;
    }
    if (version == kSchemaVersion) return true;
    bool ok = useWriteAheadLog() && exec("BEGIN IMMEDIATE") &&
              exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)") &&
              exec("PRAGMA user_version=1") && exec("COMMIT");
    if (!ok) rollback();
    return ok;
}

// Switched on only once the file is known to be ours, so that a file refused at open is left
// byte for byte as it was found.
bool SqliteStore::useWriteAheadLog() { return exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL"); }

// A damaged page can sit where opening never looks; it is found here, at start, rather than by
// a flush in the middle of the game. The save is small, so the check takes a few milliseconds.
bool SqliteStore::checkPages() {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(mDb, "PRAGMA quick_check(1)", -1, &raw, nullptr) != SQLITE_OK) return fail("cannot check");
    Stmt stmt(raw);
    if (sqlite3_step(raw) != SQLITE_ROW) return fail("cannot check");
    std::string verdict = columnText(raw, 0);
    if (verdict == "ok") return true;
    mFault = OpenFault::Unusable;
    std::replace(verdict.begin(), verdict.end(), '\n', ' ');
    mError = "store " + mPath + ": damaged: " + verdict;
    return false;
}

// The file reads as a database of our version; statements that cannot be prepared mean its table
// is not the one this game writes.
bool SqliteStore::prepareStatements() {
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* del = nullptr;
    int rc = sqlite3_prepare_v2(mDb,
                                "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                -1, &upsert, nullptr);
    mUpsert.reset(upsert);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(mDb, "DELETE FROM kv WHERE key = ?1", -1, &del, nullptr);
    mDelete.reset(del);
    if (rc == SQLITE_OK) return true;
    fail("not a save of this game");
    mFault = OpenFault::Unusable;
    return false;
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
    changed(key);
}

void SqliteStore::erase(const std::string& key) {
    if (mValues.erase(key) > 0) changed(key);
}

void SqliteStore::changed(const std::string& key) {
    mDirty.insert(key);
    std::string_view family = familyOf(key);
    auto it = mFamilies.find(family);
    if (it == mFamilies.end()) it = mFamilies.emplace(std::string(family), 0).first;
    it->second = nextRevision();
}

uint64_t SqliteStore::familyRevision(const std::string& family) const {
    auto it = mFamilies.find(std::string_view(family));
    return it == mFamilies.end() ? mOpened : it->second;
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

bool SqliteStore::writeDirty(long flushNumber) {
    size_t half = (mDirty.size() + 1) / 2, written = 0;
    for (const auto& key : mDirty) {
        if (!writeKey(key)) return false;
        if (++written != half) continue;
        if (flushNumber == envNumber("TM_FLUSH_STOP_AT")) std::raise(SIGKILL);
        long failFrom = envNumber("TM_FLUSH_FAIL");
        if (failFrom > 0 && flushNumber >= failFrom) {
            mError = "store " + mPath + ": cannot write \"" + key + "\": database or disk is full (TM_FLUSH_FAIL)";
            return false;
        }
    }
    return true;
}

std::string SqliteStore::journalEntries() const {
    std::vector<std::string> keys(mDirty.begin(), mDirty.end());
    std::sort(keys.begin(), keys.end());
    std::string out;
    for (const auto& key : keys) {
        out += '\t';
        out += journalEscape(key);
        if (const Item* v = find(key)) {
            out += '=';
            out += journalEscape(text(*v));
        }
    }
    return out;
}

bool SqliteStore::flush() {
    if (mDirty.empty()) return true;
    std::string number = std::to_string(++gFlushes);
    if (!exec("BEGIN IMMEDIATE")) return false;
    if (!writeDirty(gFlushes)) {
        rollback();
        return false;
    }
    bool journal = journalPath() != nullptr;
    if (journal) appendJournal("begin " + number + journalEntries());
    if (!exec("COMMIT")) {
        rollback();
        if (journal) appendJournal("rollback " + number);
        return false;
    }
    if (journal) appendJournal("commit " + number);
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
