// The Store kept in one SQLite file: every value is loaded into memory at open, so reads never touch
// the database; writes mark their key dirty and flush() hands the dirty keys, as one group, to the
// store's writer thread, which commits the groups in order in durable transactions (the groups
// that queued up while it was writing go together in the next). A frame never waits for the disk:
// a tick that flushes eight times costs eight hand-offs, not eight fsyncs. A process killed
// between a flush and its commit loses that group whole, never part of it, and never a group
// without every later one. In the browser, which runs the game on one thread, there is no
// writer thread: the game loop writes what was flushed once the frame is over (eng::afterFrame),
// the flushes of a frame in one transaction; the page hands the file to the browser's storage
// behind the game.
// The store itself is used from the main thread only.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "engine/store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// Faults a test asks of the store to see what a save survives; a game in play asks for none. N
// counts the flushes of the process that had something to write; one transaction may hold
// several (several flushes queued while the writer was busy).
struct StoreFaults {
    // Just before a COMMIT, a line "begin N<tab>entries" for each flush the transaction holds, and
    // "commit N" (or "rollback N") with the last of them once the COMMIT has returned; an entry is
    // key=value, or the bare key of an erased one.
    std::string journal;
    long stopAt = 0;    // the transaction holding flush N kills the process half-way, before its COMMIT
    long failFrom = 0;  // every transaction holding flush N or a later one fails half-way, as on a full disk
};

class SqliteStore final : public Store {
public:
    static constexpr int kSchemaVersion = 1;
    // Marks the file as a save of this game ("Tmit"); saves of earlier versions carry none.
    static constexpr int kApplicationId = 0x546d6974;
    static constexpr const char* kTableSql =
        "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)";

    // Why a file could not be opened: it could not be reached (a folder that cannot be written, a
    // file held by another program), or it was read and is no store this game can use (not a
    // database, damaged, or written by a newer game). Only the second is a file to move aside.
    enum class OpenFault { None, Access, Unusable };

    // Null with *error (and *fault) set when the file cannot be opened or used. Nothing is written
    // to a file before it is known to be a save of this game. A save that can be read but not
    // written is played on as a copy in memory (readOnly(), with *error saying why).
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string* error = nullptr,
                                             OpenFault* fault = nullptr);
    // Writes what was flushed (unless writing is failing), then closes. Writes made since the last
    // flush are lost, as in a crash.
    ~SqliteStore() override;

    bool getBool(const std::string& key, bool def = false) const override;
    int getInt(const std::string& key, int def = 0) const override;
    float getFloat(const std::string& key, float def = 0) const override;
    std::string getString(const std::string& key, const std::string& def = "") const override;
    bool has(const std::string& key) const override;

    void setBool(const std::string& key, bool v) override { set(key, Item(v)); }
    void setInt(const std::string& key, int v) override { set(key, Item(v)); }
    void setFloat(const std::string& key, float v) override { set(key, Item(v)); }
    void setString(const std::string& key, const std::string& v) override { set(key, Item(v)); }
    void erase(const std::string& key) override;

    bool flush() override;
    bool sync() override;
    // Told on the writer thread (in the browser: in the loop, after the frame), under the store's
    // lock, each time writing starts failing (with the reason) or works again. It must not call
    // the store; passing the news on to the main thread's queue is what it is for.
    using WriteWatch = std::function<void(bool failing, const std::string& error)>;
    void setWriteWatch(WriteWatch watch);
    // Before the first flush: the writer reads them without the lock.
    void setFaults(StoreFaults faults);
    std::string lastError() const override;
    // A copy in memory of a save that cannot be written: nothing written to it reaches the file.
    bool readOnly() const { return mReadOnly; }
    size_t pendingCount() const { return mDirty.size(); }  // keys written or erased since the last flush

    std::vector<std::pair<std::string, std::string>> dump() const override;
    uint64_t familyRevision(const std::string& family) const override;

private:
    // The variant index is the type code kept in the file: 0 bool, 1 int, 2 float, 3 text.
    using Item = std::variant<bool, int, float, std::string>;
    struct StmtDeleter {
        void operator()(sqlite3_stmt* s) const;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;
    struct Row {
        std::string key;
        std::optional<Item> value;  // none: the key was erased
    };
    struct Group {
        std::vector<Row> rows;
        long first = 0, last = 0;  // the flushes it holds, counted over the process
        std::string journal;       // their lines for the test journal, when one is kept
    };

    // What a look at a file, reading only, found.
    struct Look {
        OpenFault fault = OpenFault::None;
        bool empty = false;   // no file, or nothing in it: a fresh save begins there
        bool marked = false;  // it carries the game's mark
        std::string error;
    };

    SqliteStore(sqlite3* db, std::string path) : mDb(db), mPath(std::move(path)) {}
    static Look inspect(const std::string& path);
    static std::unique_ptr<SqliteStore> create(const std::string& path, Look* look);
    static std::unique_ptr<SqliteStore> openOurs(const std::string& path, bool marked, Look* look);
    static std::unique_ptr<SqliteStore> copyReadOnly(const std::string& path, Look* look);
    bool prepareStatements();
    bool load();
    bool chooseJournal();
    bool mark();
    void writeGroups();
    bool writable() const;  // under mLock: something queued that is to be written now
    void writeQueue(std::unique_lock<std::mutex>& lock);
    static Group merged(std::deque<Group> groups);
    bool commit(const Group& group);
    bool writeRows(const Group& group);
    static std::string journalEntries(const std::vector<Row>& rows);
    bool exec(const char* sql);
    bool writeRow(const Row& row);
    bool fail(const std::string& what);
    void rollback();
    const Item* find(const std::string& key) const;
    void set(const std::string& key, Item v);
    void changed(const std::string& key);
    static std::string text(const Item& v);

    // Looked up by a part of a key, without making a string of it.
    struct FamilyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    // The connection belongs to open() and then to the writer thread.
    sqlite3* mDb;
    std::string mPath;
    Stmt mUpsert;
    Stmt mDelete;
    StoreFaults mFaults;
    std::string mDbError;  // the connection's last fault, as open() or the writer met it

    std::unordered_map<std::string, Item> mValues;
    std::unordered_set<std::string> mDirty;
    std::unordered_map<std::string, uint64_t, FamilyHash, std::equal_to<>> mFamilies;  // revision per family
    uint64_t mOpened = nextRevision();  // the revision of a family not written since the store opened
    OpenFault mFault = OpenFault::None;
    bool mMarked = false;    // the file carries the mark; the writer's once open() is done
    bool mReadOnly = false;

#ifdef __EMSCRIPTEN__
    static constexpr bool kWriterThread = false;
#else
    static constexpr bool kWriterThread = true;
#endif
    // Shared with the writer thread, under mLock.
    mutable std::mutex mLock;
    std::condition_variable mWake;     // a group queued, a retry asked for, or closing
    std::condition_variable mWritten;  // the writer has finished an attempt
    std::deque<Group> mQueue;          // flushed and not yet committed, oldest first
    bool mWriting = false;             // the writer holds groups taken from the queue
    bool mFailing = false;             // the oldest group could not be written; it waits for a retry
    bool mRetry = false;               // a flush since that failure: try again
    bool mClosing = false;
    std::string mError;                // why the last write failed; empty once one succeeds
    WriteWatch mWatch;
    std::thread mWriter;
    // The loop's writes in the browser: one asked for after this frame, and the store's life,
    // which a write asked for outlives when the store closes first.
    bool mWriteAsked = false;
    std::shared_ptr<bool> mLife = std::make_shared<bool>(true);
};

}  // namespace eng
