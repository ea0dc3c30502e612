// The Store kept in one SQLite file: every value is loaded into memory at open, so reads never touch
// the database; writes mark their key dirty and flush() writes the dirty keys in one transaction.
// Main thread only.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "engine/store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SqliteStore final : public Store {
public:
    static constexpr int kSchemaVersion = 1;

    // Why a file could not be opened: it could not be reached (a folder that cannot be written, a
    // file held by another program), or it was read and is no store this game can use (not a
    // database, damaged, or written by a newer game). Only the second is a file to move aside.
    enum class OpenFault { None, Access, Unusable };

    // Null with *error (and *fault) set when the file cannot be opened or used.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string* error = nullptr,
                                             OpenFault* fault = nullptr);
    ~SqliteStore() override;  // closes without flushing: unflushed writes are lost, as in a crash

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
    std::string lastError() const override { return mError; }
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

    SqliteStore(sqlite3* db, std::string path) : mDb(db), mPath(std::move(path)) {}
    bool prepareSchema();
    bool prepareStatements();
    bool load();
    bool checkPages();
    bool useWriteAheadLog();
    bool writeDirty(long flushNumber);
    std::string journalEntries() const;
    bool exec(const char* sql);
    bool writeKey(const std::string& key);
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

    sqlite3* mDb;
    std::string mPath;
    Stmt mUpsert;
    Stmt mDelete;
    std::unordered_map<std::string, Item> mValues;
    std::unordered_set<std::string> mDirty;
    std::unordered_map<std::string, uint64_t, FamilyHash, std::equal_to<>> mFamilies;  // revision per family
    uint64_t mOpened = nextRevision();  // the revision of a family not written since the store opened
    std::string mError;
    OpenFault mFault = OpenFault::None;
};

}  // namespace eng
