#include "engine/sqlite_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// ---- Test hooks, each off unless its environment variable is set. N counts the flushes of the
// process that had something to write; one transaction may hold several (see merged()).
//   TM_FLUSH_JOURNAL=path  just before a COMMIT, a line "begin N<tab>entries" for each flush the
//                          transaction holds, and "commit N" (or "rollback N") with the last of
//                          them once the COMMIT has returned; an entry is key=value, or the bare
//                          key of an erased one
//   TM_FLUSH_STOP_AT=N     the transaction holding flush N kills the process half-way through its
//                          rows, before the COMMIT
//   TM_FLUSH_FAIL=N        every transaction holding flush N or a later one fails half-way through
//                          its rows, as on a full disk

std::atomic<long> gFlushes{0};  // every store of the process counts into it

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
        if (error) *error = store->mDbError;
        if (fault && store->mFault == OpenFault::Unusable) *fault = OpenFault::Unusable;
        return nullptr;
    }
    store->mWriter = std::thread([s = store.get()] { s->writeGroups(); });
    if (fault) *fault = OpenFault::None;
    return store;
}

SqliteStore::~SqliteStore() {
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
        mDbError = "store " + mPath + ": written by a newer version of the game (schema " + std::to_string(version) +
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
    mDbError = "store " + mPath + ": damaged: " + verdict;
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
        long stopAt = envNumber("TM_FLUSH_STOP_AT");
        if (stopAt >= group.first && stopAt <= group.last) std::raise(SIGKILL);
        long failFrom = envNumber("TM_FLUSH_FAIL");
        if (failFrom > 0 && group.last >= failFrom) {
            mDbError = "store " + mPath + ": cannot write \"" + row.key + "\": database or disk is full (TM_FLUSH_FAIL)";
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
    if (!writeRows(group)) {
        rollback();
        return false;
    }
    bool journal = !group.journal.empty();
    if (journal) appendJournal(group.journal);
    if (!exec("COMMIT")) {
        rollback();
        if (journal) appendJournal("rollback " + last);
        return false;
    }
    if (journal) appendJournal("commit " + last);
    return true;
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

// The writer thread: takes all that is queued and writes it. After a failure it waits for the
// next flush before trying again, so that a full disk is not hammered. Closing ends it once the
// queue is written or writing has failed.
void SqliteStore::writeGroups() {
    std::unique_lock lock(mLock);
    for (;;) {
        mWake.wait(lock, [this] { return mClosing || (!mQueue.empty() && (!mFailing || mRetry)); });
        if (mQueue.empty() || (mFailing && !mRetry)) return;  // closing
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
        if (journalPath()) group.journal = "begin " + std::to_string(group.last) + journalEntries(group.rows);
    }
    std::lock_guard lock(mLock);
    if (mFailing) mRetry = true;
    if (!group.rows.empty()) mQueue.push_back(std::move(group));
    if (!mQueue.empty()) mWake.notify_one();
    return !mFailing;
}

bool SqliteStore::sync() {
    flush();
    std::unique_lock lock(mLock);
    mWritten.wait(lock, [this] { return !mWriting && (mQueue.empty() || (mFailing && !mRetry)); });
    return mQueue.empty();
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
