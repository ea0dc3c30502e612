#include "engine/sqlite_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/number_text.hpp"
#include "engine/worker.hpp"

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

std::atomic<long> gFlushes{0};  // every store of the process counts into it (StoreFaults)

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
void appendJournal(const std::string& path, const std::string& line) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string text = line + "\n";
    [[maybe_unused]] ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
}

bool unusableCode(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

bool holdsBytes(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// "file:" and the path, with the characters that mean something in a URI escaped.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            uri += buf;
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

Db openUri(const std::string& uri) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    return Db(db);
}

// A single whole number asked of the database; nullopt when it cannot be read.
std::optional<long long> askNumber(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
    std::optional<long long> out;
    if (sqlite3_step(raw) == SQLITE_ROW) out = sqlite3_column_int64(raw, 0);
    sqlite3_finalize(raw);
    return out;
}

// A connection that can only read. In a folder that cannot be written, a save in the log's mode
// cannot be read the usual way (its shared index cannot be made); with no log beside it, it can be
// read as a file that does not change. When it cannot be read at all, *why says why and the
// connection, if one could be made, holds the error.
Db openReadOnly(const std::string& path, std::string* why) {
    Db db = openUri(fileUri(path, "mode=ro"));
    if (db && askNumber(db.get(), "PRAGMA schema_version")) return db;
    int code = db ? sqlite3_extended_errcode(db.get()) & 0xff : SQLITE_CANTOPEN;
    *why = db ? sqlite3_errmsg(db.get()) : "out of memory";
    bool logBeside = holdsBytes(path + "-wal") || holdsBytes(path + "-journal");
    if ((code != SQLITE_READONLY && code != SQLITE_CANTOPEN) || logBeside) return db;  // its fault is telling
    Db still = openUri(fileUri(path, "mode=ro&immutable=1"));
    if (still && askNumber(still.get(), "PRAGMA schema_version")) return still;
    return db;
}

// A save whose main file holds no page of its own beyond the first lives wholly in its log (a save
// the browser kept before it checkpointed, or a first session that never closed). A log that is
// no log there, or one cut short, leaves the save nothing, and SQLite would read it as a fresh
// one: that is damage, not a new game. Empty when the log is sound or the main file stands alone.
std::string logDamage(const std::string& path) {
    struct stat log{}, main{};
    if (::stat((path + "-wal").c_str(), &log) != 0 || log.st_size == 0) return "";
    unsigned char head[100] = {};
    long pageSize = 0;
    if (::stat(path.c_str(), &main) == 0 && main.st_size > 0) {
        FILE* f = std::fopen(path.c_str(), "rb");
        size_t got = f ? std::fread(head, 1, sizeof head, f) : 0;
        if (f) std::fclose(f);
        if (got < sizeof head || std::memcmp(head, "SQLite format 3", 16) != 0) return "";  // its own look says what it is
        pageSize = head[16] << 8 | head[17];
        if (pageSize == 1) pageSize = 65536;
        if (main.st_size > pageSize) return "";
    }
    unsigned char wal[32] = {};
    FILE* f = std::fopen((path + "-wal").c_str(), "rb");
    size_t got = f ? std::fread(wal, 1, sizeof wal, f) : 0;
    if (f) std::fclose(f);
    auto word = [&](int at) { return uint32_t(wal[at]) << 24 | uint32_t(wal[at + 1]) << 16 | uint32_t(wal[at + 2]) << 8 | wal[at + 3]; };
    bool isLog = got == sizeof wal && (word(0) & ~1u) == 0x377f0682u && word(4) == 3007000u;
    if (!isLog) return "its log is not a log of this save";
    long frame = long(word(8)) + 24;
    if (frame <= 24 || (log.st_size - 32) % frame != 0) return "its log is cut short";
    return "";
}

// The table of values, in the shape this game writes it.
bool kvShaped(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('kv')", -1, &raw, nullptr) != SQLITE_OK)
        return false;
    std::string columns;
    while (sqlite3_step(raw) == SQLITE_ROW) columns += columnText(raw, 0) + ":" + columnText(raw, 1) + " ";
    sqlite3_finalize(raw);
    return columns == "key:1 type:0 value:0 ";
}

}  // namespace

// What a file holds, found with a connection that only reads, so that a file that is not ours
// can be left byte for byte as it was.
SqliteStore::Look SqliteStore::inspect(const std::string& path) {
    Look look;
    auto refuse = [&](OpenFault fault, const std::string& why) {
        look.fault = fault;
        look.error = "store " + path + ": " + why;
        return look;
    };
    if (path != ":memory:")
        if (std::string why = logDamage(path); !why.empty()) return refuse(OpenFault::Unusable, "damaged: " + why);
    if (path == ":memory:" || !holdsBytes(path)) {
        look.empty = true;
        return look;
    }
    std::string why;
    Db db = openReadOnly(path, &why);
    if (!db || !askNumber(db.get(), "PRAGMA schema_version")) {
        bool unusable = db && unusableCode(sqlite3_extended_errcode(db.get()));
        return refuse(unusable ? OpenFault::Unusable : OpenFault::Access, "cannot read: " + why);
    }
    long long id = askNumber(db.get(), "PRAGMA application_id").value_or(-1);
    long long version = askNumber(db.get(), "PRAGMA user_version").value_or(-1);
    long long tables = askNumber(db.get(), "SELECT count(*) FROM sqlite_master WHERE type = 'table'").value_or(-1);
    if (id != 0 && id != kApplicationId) return refuse(OpenFault::Unusable, "not a save of this game (another program's file)");
    if (version > kSchemaVersion)
        return refuse(OpenFault::Unusable, "written by a newer version of the game (schema " + std::to_string(version) +
                                               ", this game reads " + std::to_string(kSchemaVersion) + ")");
    if (id == 0 && version == 0 && tables == 0) {  // nothing in it: what a start killed at once leaves
        // ...unless a log lies beside it: the save was there, and its log gave nothing back.
        if (holdsBytes(path + "-wal")) return refuse(OpenFault::Unusable, "damaged: its log holds nothing that can be read");
        look.empty = true;
        return look;
    }
    // Saves of earlier versions carry no mark: those hold the one table at schema 1.
    bool ours = version == kSchemaVersion && kvShaped(db.get()) && (id == kApplicationId || tables == 1);
    if (!ours) return refuse(OpenFault::Unusable, "not a save of this game");
    // A damaged page can sit where opening never looks; it is found here, at start, rather than
    // by a flush in the middle of the game. The save is small, so the check takes a few milliseconds.
    sqlite3_stmt* raw = nullptr;
    std::string verdict = "cannot check";
    if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check(1)", -1, &raw, nullptr) == SQLITE_OK &&
        sqlite3_step(raw) == SQLITE_ROW)
        verdict = columnText(raw, 0);
    else
        verdict += std::string(": ") + sqlite3_errmsg(db.get());
    sqlite3_finalize(raw);
    if (verdict != "ok") {
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        bool damaged = unusableCode(sqlite3_extended_errcode(db.get())) || verdict.rfind("cannot check", 0) != 0;
        return refuse(damaged ? OpenFault::Unusable : OpenFault::Access, "damaged: " + verdict);
    }
    look.marked = id == kApplicationId;
    return look;
}

void SqliteStore::StmtDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string* error, OpenFault* fault) {
    Look look = inspect(path);
    std::unique_ptr<SqliteStore> store;
    if (look.fault == OpenFault::None) {
        store = look.empty ? create(path, &look) : openOurs(path, look.marked, &look);
        if (!store && look.fault == OpenFault::Access && !look.empty) store = copyReadOnly(path, &look);
    }
    if (!store) {
        if (error) *error = look.error;
        if (fault) *fault = look.fault;
        return nullptr;
    }
    if (error && store->mReadOnly) *error = look.error;
    if constexpr (kWriterThread) store->mWriter = std::thread([s = store.get()] { s->writeGroups(); });
    if (fault) *fault = OpenFault::None;
    return store;
}

// A fresh save, marked as ours before anything else is in it. The log is switched on first, so
// that a crash in the middle leaves a file with nothing in it, which the next start takes as fresh.
std::unique_ptr<SqliteStore> SqliteStore::create(const std::string& path, Look* look) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
    if (rc != SQLITE_OK) {
        look->fault = OpenFault::Access;
        look->error = "store " + path + ": cannot open: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(db, 100);
    std::string schema = "BEGIN IMMEDIATE; " + std::string(kTableSql) +
                         "; PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                         "; PRAGMA application_id=" + std::to_string(kApplicationId) + "; COMMIT";
    bool ok = store->chooseJournal() && store->exec(schema.c_str());
    if (!ok) store->rollback();
    if (ok && store->prepareStatements() && store->load()) {
        store->mMarked = true;
        return store;
    }
    look->fault = OpenFault::Access;
    look->error = store->mDbError;
    return nullptr;
}

// A save that the look found to be ours, opened for writing. A folder or a file that cannot be
// written shows up here, as a fault of access.
std::unique_ptr<SqliteStore> SqliteStore::openOurs(const std::string& path, bool marked, Look* look) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
    look->fault = OpenFault::Access;
    if (rc != SQLITE_OK) {
        look->error = "store " + path + ": cannot open: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(db, 100);
    if (sqlite3_db_readonly(db, "main") == 1) {
        look->error = "store " + path + ": cannot open for writing: the file is read-only";
        return nullptr;
    }
    if (!store->chooseJournal() || !store->prepareStatements() || !store->load()) {
        look->error = store->mDbError;
        if (store->mFault == OpenFault::Unusable) look->fault = OpenFault::Unusable;
        return nullptr;
    }
    look->fault = OpenFault::None;
    store->mMarked = marked;
    return store;
}

// A save of ours that cannot be written: its values, copied into memory, to play on. Nothing
// written from here reaches the file.
std::unique_ptr<SqliteStore> SqliteStore::copyReadOnly(const std::string& path, Look* look) {
    std::string why;
    Db file = openReadOnly(path, &why);
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
    if (!file || !askNumber(file.get(), "PRAGMA schema_version")) {
        look->error += "; cannot read it either: " + why;
        return nullptr;
    }
    sqlite3_backup* copy = sqlite3_backup_init(db, "main", file.get(), "main");
    bool copied = copy && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
    if (sqlite3_backup_finish(copy) != SQLITE_OK || !copied) {
        look->error += "; cannot read it either: " + std::string(sqlite3_errmsg(db));
        return nullptr;
    }
    if (!store->prepareStatements() || !store->load()) {
        look->error += "; cannot read it either: " + store->mDbError;
        return nullptr;
    }
    look->fault = OpenFault::None;
    store->mMarked = true;
    store->mReadOnly = true;
    return store;
}

SqliteStore::~SqliteStore() {
    if constexpr (!kWriterThread) {
        std::unique_lock lock(mLock);
        if (writable()) writeQueue(lock);
    }
    if (mWriter.joinable()) {
        {
            std::lock_guard lock(mLock);
            mClosing = true;
        }
        mWake.notify_one();
        mWriter.join();
    }
    mUpsert.reset();
    mDelete.reset();
    sqlite3_close(mDb);
}

bool SqliteStore::fail(const std::string& what) {
    mDbError = "store " + mPath + ": " + what + ": " + sqlite3_errmsg(mDb);
    if (unusableCode(sqlite3_extended_errcode(mDb))) mFault = OpenFault::Unusable;
    return false;
}

bool SqliteStore::exec(const char* sql) {
    return sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail(sql);
}

// The desktop writes through a log beside the save. The browser's page keeps the save's files in
// the browser's storage as they are at a moment: there the save keeps the rollback journal, so
// that the main file holds every committed group by itself (a save that lived in its log turns
// back into one file at its first open).
bool SqliteStore::chooseJournal() {
#ifdef __EMSCRIPTEN__
    const char* mode = "PRAGMA journal_mode=DELETE";
#else
    const char* mode = "PRAGMA journal_mode=WAL";
#endif
    return exec(mode) && exec("PRAGMA synchronous=FULL");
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
    case 2: return shortestText(std::get<float>(v));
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

bool SqliteStore::writeRow(const Row& row) {
    sqlite3_stmt* s = row.value ? mUpsert.get() : mDelete.get();
    sqlite3_bind_text(s, 1, row.key.data(), int(row.key.size()), SQLITE_STATIC);
    if (row.value) {
        const Item& v = *row.value;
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
    bool ok = sqlite3_step(s) == SQLITE_DONE || fail("cannot write \"" + row.key + "\"");
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return ok;
}

void SqliteStore::rollback() {
    if (!sqlite3_get_autocommit(mDb)) sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteStore::writeRows(const Group& group) {
    size_t half = (group.rows.size() + 1) / 2, written = 0;
    for (const Row& row : group.rows) {
        if (!writeRow(row)) return false;
        if (++written != half) continue;
        if (mFaults.stopAt >= group.first && mFaults.stopAt <= group.last) std::raise(SIGKILL);
        if (mFaults.failFrom > 0 && group.last >= mFaults.failFrom) {
            mDbError = "store " + mPath + ": cannot write \"" + row.key + "\": database or disk is full (a test's fault)";
            return false;
        }
    }
    return true;
}

std::string SqliteStore::journalEntries(const std::vector<Row>& rows) {
    std::vector<const Row*> sorted;
    for (const Row& row : rows) sorted.push_back(&row);
    std::sort(sorted.begin(), sorted.end(), [](const Row* a, const Row* b) { return a->key < b->key; });
    std::string out;
    for (const Row* row : sorted) {
        out += '\t';
        out += journalEscape(row->key);
        if (row->value) {
            out += '=';
            out += journalEscape(text(*row->value));
        }
    }
    return out;
}

// One attempt at a group, on the writer thread.
bool SqliteStore::commit(const Group& group) {
    std::string last = std::to_string(group.last);
    if (!exec("BEGIN IMMEDIATE")) return false;
    if (!mark() || !writeRows(group)) {
        rollback();
        return false;
    }
    bool journal = !group.journal.empty();
    if (journal) appendJournal(mFaults.journal, group.journal);
    if (!exec("COMMIT")) {
        rollback();
        if (journal) appendJournal(mFaults.journal, "rollback " + last);
        return false;
    }
    if (journal) appendJournal(mFaults.journal, "commit " + last);
    mMarked = true;
    return true;
}

// A save of an earlier version gets the game's mark with its first write, in the same transaction.
bool SqliteStore::mark() {
    if (mMarked) return true;
    std::string sql = "PRAGMA application_id=" + std::to_string(kApplicationId);
    return exec(sql.c_str());
}

// Everything queued becomes one group, later values winning, written in one transaction: a writer
// that has fallen behind (a slow disk, headless play) catches up with one commit, and after a
// failure, a value too big for the disk that a later group has replaced no longer stands in the
// way. Every flush still lands whole or not at all, and never one without those before it.
SqliteStore::Group SqliteStore::merged(std::deque<Group> groups) {
    Group all = std::move(groups.front());
    groups.pop_front();
    if (groups.empty()) return all;
    std::unordered_map<std::string, size_t> at;
    for (size_t i = 0; i < all.rows.size(); ++i) at.emplace(all.rows[i].key, i);
    for (Group& g : groups) {
        for (Row& row : g.rows) {
            auto [it, added] = at.emplace(row.key, all.rows.size());
            if (added) all.rows.push_back(std::move(row));
            else all.rows[it->second].value = std::move(row.value);
        }
        all.last = g.last;
        if (!g.journal.empty()) all.journal += "\n" + g.journal;
    }
    return all;
}

// The writer thread: writes what is queued as it comes. After a failure it waits for the next
// flush before trying again, so that a full disk is not hammered. Closing ends it once the
// queue is written or writing has failed.
void SqliteStore::writeGroups() {
    std::unique_lock lock(mLock);
    for (;;) {
        mWake.wait(lock, [this] { return mClosing || writable(); });
        if (!writable()) return;  // closing
        writeQueue(lock);
    }
}

bool SqliteStore::writable() const { return !mQueue.empty() && (!mFailing || mRetry); }

// Takes all that is queued and writes it as one transaction, without the lock meanwhile.
void SqliteStore::writeQueue(std::unique_lock<std::mutex>& lock) {
    mRetry = false;
    std::deque<Group> taken;
    taken.swap(mQueue);
    mWriting = true;
    lock.unlock();
    Group group = merged(std::move(taken));
    bool ok = commit(group);
    lock.lock();
    mWriting = false;
    bool wasFailing = std::exchange(mFailing, !ok);
    if (ok) {
        mError.clear();
    } else {
        mError = mDbError;
        mQueue.push_front(std::move(group));
    }
    if (mWatch && wasFailing != mFailing) mWatch(mFailing, mError);
    mWritten.notify_all();
}

bool SqliteStore::flush() {
    Group group;
    group.rows.reserve(mDirty.size());
    for (const auto& key : mDirty) {
        const Item* v = find(key);
        group.rows.push_back({key, v ? std::optional<Item>(*v) : std::nullopt});
    }
    mDirty.clear();
    if (!group.rows.empty()) {
        group.first = group.last = ++gFlushes;
        if (!mFaults.journal.empty()) group.journal = "begin " + std::to_string(group.last) + journalEntries(group.rows);
    }
    std::unique_lock lock(mLock);
    if (mFailing) mRetry = true;
    if (!group.rows.empty()) mQueue.push_back(std::move(group));
    if constexpr (kWriterThread) {
        if (!mQueue.empty()) mWake.notify_one();
    } else if (writable() && !mWriteAsked) {
        mWriteAsked = true;
        afterFrame([this, life = std::weak_ptr<bool>(mLife)] {
            if (life.expired()) return;  // closed meanwhile, and written then
            mWriteAsked = false;
            std::unique_lock lock(mLock);
            if (writable()) writeQueue(lock);
        });
    }
    return !mFailing;
}

bool SqliteStore::sync() {
    flush();
    std::unique_lock lock(mLock);
    if constexpr (kWriterThread)
        mWritten.wait(lock, [this] { return !mWriting && (mQueue.empty() || (mFailing && !mRetry)); });
    else if (writable())
        writeQueue(lock);
    return mQueue.empty();
}

void SqliteStore::setFaults(StoreFaults faults) {
    std::lock_guard lock(mLock);
    mFaults = std::move(faults);
}

void SqliteStore::setWriteWatch(WriteWatch watch) {
    std::lock_guard lock(mLock);
    mWatch = std::move(watch);
}

std::string SqliteStore::lastError() const {
    std::lock_guard lock(mLock);
    return mError;
}

std::vector<std::pair<std::string, std::string>> SqliteStore::dump() const {
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(mValues.size());
    for (const auto& [key, v] : mValues) out.emplace_back(key, text(v));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace eng
