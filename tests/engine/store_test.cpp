/*
 * Runs the key-value store against real SQLite files and checks both what it answers from memory
 * and what a new open finds on disk. Writes and erasures are visible at once but stay queued;
 * flush() hands them to a writer, and sync() also waits for the outcome. The failure tests get in
 * the way through a second raw connection, then clear the obstacle and expect the queued changes
 * to arrive. The rest covers files that must be refused and the mark that a save receives with its
 * first write.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/sqlite_store.hpp"
#include "engine/store.hpp"

namespace fs = std::filesystem;
using eng::SqliteStore;
using eng::Store;

namespace {

// Gives each test an empty folder of its own and a path in it; no database exists there until the
// test makes one.
class StoreTest : public testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id separates concurrent runs and the counter separates tests within one run.
        mDir = fs::path(testing::TempDir()) /
               ("tm-store-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // An earlier run that ended early may have left a folder under the same process id.
        fs::remove_all(mDir);
        fs::create_directories(mDir);
        mPath = (mDir / "save.db").string();
    }
    // Runs after the test body's locals are gone, so stores and connections declared there have
    // closed their files.
    void TearDown() override { fs::remove_all(mDir); }

    // Reports a failed open with its message but still returns null, because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    std::unique_ptr<SqliteStore> open() {
        std::string error;
        auto store = SqliteStore::open(mPath, &error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    fs::path mDir;
    std::string mPath;
};

// A raw connection beside the store's own, to get in its way.
struct Connection {
    // It waits for the store's writer as the store waits for it.
    explicit Connection(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        sqlite3_busy_timeout(db, 2000);
    }
    // Closing also rolls back a transaction left open, so a test that stops early does not keep
    // the lock.
    ~Connection() { sqlite3_close(db); }
    // On failure the text stays available through sqlite3_errmsg(db).
    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    sqlite3* db = nullptr;
};

// One way to write "k" and what each of the four getters must then return.
struct Conversion {
    const char* name;
    std::function<void(Store&)> write;  // writes "k"
    bool b;
    int i;
    float f;
    std::string s;
};

// Only "missing" may give the defaults. A number is true unless it is zero, and a float loses its
// fraction towards zero as an int: 2.9 gives 2, -2.5 gives -2, and 0.5 gives 0 although it is
// true. Text that is no number gives false, 0 and 0 rather than the defaults true, 7 and 1.5.
const Conversion kConversions[] = {
    {"missing", [](Store&) {}, true, 7, 1.5f, "def"},
    {"bool", [](Store& s) { s.setBool("k", true); }, true, 1, 1, "true"},
    {"int", [](Store& s) { s.setInt("k", 42); }, true, 42, 42, "42"},
    {"zero", [](Store& s) { s.setInt("k", 0); }, false, 0, 0, "0"},
    {"negative_int", [](Store& s) { s.setInt("k", -7); }, true, -7, -7, "-7"},
    {"float", [](Store& s) { s.setFloat("k", 2.9f); }, true, 2, 2.9f, "2.9"},
    {"negative_float", [](Store& s) { s.setFloat("k", -2.5f); }, true, -2, -2.5f, "-2.5"},
    {"half", [](Store& s) { s.setFloat("k", 0.5f); }, true, 0, 0.5f, "0.5"},
    {"text", [](Store& s) { s.setString("k", "炎"); }, false, 0, 0, "炎"},
};

// Something in the way of the write: set up by block() on a second connection, taken away by unblock().
struct Blocker {
    const char* name;
    const char* block;
    const char* unblock;
    const char* reason;  // part of lastError()
};

void PrintTo(const Blocker& b, std::ostream* os) { *os << b.name; }

}  // namespace

// Each row is read back both from memory and after a flush and reopen, so the type survives the file.
TEST_F(StoreTest, ReadsEveryTypeWithDefaultsAndConversions) {
    for (const auto& row : kConversions) {
        SCOPED_TRACE(row.name);
        // The previous row's store ended with its iteration, so nothing holds the file and this
        // row starts without "k".
        fs::remove(mPath);
        auto store = open();
        ASSERT_TRUE(store);
        row.write(*store);
        ASSERT_TRUE(store->flush());
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(store->getBool("k", true), row.b);
            EXPECT_EQ(store->getInt("k", 7), row.i);
            EXPECT_FLOAT_EQ(store->getFloat("k", 1.5f), row.f);
            EXPECT_EQ(store->getString("k", "def"), row.s);
            // The old store must be closed before the new one opens; a plain assignment would open
            // the second while the first is still alive.
            store.reset();
            store = open();
            ASSERT_TRUE(store);
        }
    }
}

TEST_F(StoreTest, FreshStoreGivesTheDefaultOfEachType) {
    auto store = open();
    ASSERT_TRUE(store);
    // Asking for an absent key must not create it, which the empty dump at the end confirms.
    EXPECT_FALSE(store->has("tutorial_end"));
    EXPECT_FALSE(store->getBool("tutorial_end"));
    EXPECT_EQ(store->getInt("user_icon"), 0);
    EXPECT_EQ(store->getFloat("follower_fire_gauge1"), 0.0f);
    EXPECT_EQ(store->getString("user_name"), "");
    EXPECT_TRUE(store->dump().empty());
}

TEST_F(StoreTest, TextsAndKeysSurviveReopenByteForByte) {
    // SQL quoting, placeholders, an empty text and an embedded NUL. The last needs its explicit
    // length, since a plain literal would end at the NUL.
    const std::string texts[] = {
        "it's \"quoted\"; DROP TABLE kv; --", "炎上しました🔥", "", "line\nbreak\ttab", "%d %s ?1 :a @b", std::string("a\0b", 3)};
    {
        // The inner scope closes this store, so the texts are read back from the file.
        auto store = open();
        ASSERT_TRUE(store);
        for (size_t i = 0; i < std::size(texts); ++i) store->setString("key '" + std::to_string(i) + "' 鍵", texts[i]);
        ASSERT_TRUE(store->flush());
    }
    auto store = open();
    ASSERT_TRUE(store);
    // The default "x" equals none of the texts, so a lost key cannot pass for a stored one, not
    // even for the empty text.
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(store->getString("key '" + std::to_string(i) + "' 鍵", "x"), texts[i]);
}

TEST_F(StoreTest, DumpListsEveryKeySortedAsText) {
    auto store = open();
    ASSERT_TRUE(store);
    // Written out of order, so that the sorted dump is not just the order of the calls.
    store->setString("c", "x");
    store->setBool("a", true);
    store->setFloat("b", 0.5f);
    store->setInt("d", -3);
    store->setBool("e", false);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"a", "true"}, {"b", "0.5"}, {"c", "x"}, {"d", "-3"}, {"e", "false"}};
    EXPECT_EQ(store->dump(), expected);
    ASSERT_TRUE(store->flush());
    store.reset();
    // After reopening, booleans must still print as true and false, which needs their type from
    // the file and not only a number.
    EXPECT_EQ(open()->dump(), expected);
}

// Closing without a flush is what a crash does: what was not flushed is gone, the rest stays.
TEST_F(StoreTest, UnflushedWritesAreVisibleAtOnceButLostWithoutFlush) {
    auto store = open();
    ASSERT_TRUE(store);
    store->setInt("kept", 1);
    store->setInt("erased", 1);
    ASSERT_TRUE(store->flush());
    // An overwrite, a new key and an erasure, all left unflushed; the reopened store must show
    // none of the three.
    store->setInt("kept", 2);
    store->setString("new", "n");
    store->erase("erased");
    EXPECT_EQ(store->getInt("kept"), 2);
    EXPECT_EQ(store->getString("new"), "n");
    EXPECT_FALSE(store->has("erased"));
    store.reset();

    store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("kept"), 1);
    EXPECT_FALSE(store->has("new"));
    EXPECT_TRUE(store->has("erased"));
}

TEST_F(StoreTest, EraseRemovesTheKeyFromTheFile) {
    auto store = open();
    ASSERT_TRUE(store);
    store->setInt("reply_line3_1", 5);
    store->setInt("reply_line3_2", 6);
    ASSERT_TRUE(store->flush());
    store->erase("reply_line3_1");
    store->erase("reply_line3_2");
    store->setInt("reply_line3_2", 9);  // written again before the flush: the write wins
    // Erasing a key that was never stored must not make the flush fail.
    store->erase("never_written");
    // The default -1 differs from the stored 5, so it proves that the key is gone from memory
    // before the flush.
    EXPECT_EQ(store->getInt("reply_line3_1", -1), -1);
    ASSERT_TRUE(store->flush());
    store.reset();

    store = open();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->has("reply_line3_1"));
    EXPECT_EQ(store->getInt("reply_line3_2"), 9);
    EXPECT_EQ(store->dump().size(), 1u);
}

TEST_F(StoreTest, RewritingTheSameValueLeavesNothingToFlush) {
    auto store = open();
    ASSERT_TRUE(store);
    store->setInt("tl_tmeet_time", 30);
    EXPECT_EQ(store->pendingCount(), 1u);
    ASSERT_TRUE(store->flush());
    // Compared with the value already held, so nothing is queued and no disk write follows.
    store->setInt("tl_tmeet_time", 30);
    EXPECT_EQ(store->pendingCount(), 0u);
    store->setFloat("tl_tmeet_time", 30);  // same number, other type: it is a change
    EXPECT_EQ(store->pendingCount(), 1u);
    EXPECT_TRUE(store->flush());
    // The queue is empty by now, and a flush with nothing to do still counts as success.
    EXPECT_TRUE(store->flush());
}

// StoreTest already is a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class StoreFlushFailure : public StoreTest, public testing::WithParamInterface<Blocker> {};

// A write that fails part-way commits none of its keys; the group stays queued, flushes say that
// writing fails, the watch hears of it once, and a later flush writes it all.
TEST_P(StoreFlushFailure, CommitsNothingAndKeepsTheGroupQueued) {
    const Blocker& blocker = GetParam();
    auto store = open();
    ASSERT_TRUE(store);
    std::vector<std::string> heard;  // read only after sync(), which waits for the writer
    // Notes the error when writing starts to fail and "ok" when it works again. The first,
    // successful sync must not be reported, as exactly two entries are expected at the end.
    store->setWriteWatch([&](bool failing, const std::string& error) { heard.push_back(failing ? error : "ok"); });
    store->setInt("kept", 1);
    store->setInt("erased", 1);
    // Both keys must be on disk before the obstacle goes up, since the checks below compare the
    // file with this state.
    ASSERT_TRUE(store->sync());

    Connection other(mPath);
    ASSERT_TRUE(other.exec(blocker.block)) << sqlite3_errmsg(other.db);
    store->setInt("kept", 2);
    store->erase("erased");
    // Only "poison" trips the trigger; the others would be accepted, so finding one of them on
    // disk would reveal a partial commit.
    for (const char* key : {"a", "b", "c", "poison", "d", "e"}) store->setString(key, key);
    EXPECT_TRUE(store->flush());  // handed to the writer: the game does not wait for the disk
    // Waits for the attempt and returns its failure, which flush() could not know yet; from here
    // on flush() returns false too.
    EXPECT_FALSE(store->sync());
    EXPECT_NE(store->lastError().find(blocker.reason), std::string::npos) << store->lastError();
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->getInt("kept"), 2);
    store->setString("later", "l");  // a group behind the failed one

    // BEGIN IMMEDIATE shuts out other writers but not readers, so a second store can look at the
    // file while the lock is held.
    auto onDisk = open();
    ASSERT_TRUE(onDisk);
    // The old value of "kept" and the presence of "erased" show that neither the overwrite nor the
    // erasure got through.
    std::vector<std::pair<std::string, std::string>> before = {{"erased", "1"}, {"kept", "1"}};
    EXPECT_EQ(onDisk->dump(), before);
    ASSERT_TRUE(other.exec(blocker.unblock)) << sqlite3_errmsg(other.db);

    // With the obstacle gone, one sync writes the failed group and "later" behind it, and clears
    // the error.
    ASSERT_TRUE(store->sync()) << store->lastError();
    EXPECT_EQ(store->lastError(), "");
    auto after = open();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->dump(), store->dump());
    EXPECT_FALSE(after->has("erased"));
    EXPECT_EQ(after->getString("poison"), "poison");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NE(heard[0].find(blocker.reason), std::string::npos) << heard[0];
    EXPECT_EQ(heard[1], "ok");
}

// The two rows fail at different points. With the lock held the store cannot begin to write, while
// the trigger refuses one insert inside a running transaction. RAISE(ABORT) undoes only that
// statement, so the other changes stay out of the file only if the whole transaction is rolled
// back.
INSTANTIATE_TEST_SUITE_P(
    Blockers, StoreFlushFailure,
    testing::Values(Blocker{"LockHeld", "BEGIN IMMEDIATE", "ROLLBACK", "locked"},
                    Blocker{"WriteRejected",
                            "CREATE TRIGGER reject BEFORE INSERT ON kv WHEN NEW.key = 'poison' "
                            "BEGIN SELECT RAISE(ABORT, 'rejected by test'); END",
                            "DROP TRIGGER reject", "rejected by test"}),
    [](const testing::TestParamInfo<Blocker>& info) { return std::string(info.param.name); });

namespace {
// make() puts an unusable file at the path, and reason is a part of the error that open must give.
struct BadFile {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* reason;
};
}  // namespace

TEST_F(StoreTest, RefusesFilesItCannotUse) {
    const BadFile rows[] = {
        {"not_a_database",
         [](const std::string& path) {
             // An SQLite database starts with a fixed header, and here plain text stands in its
             // place.
             std::ofstream(path) << std::string(4096, 'x') << "this is a story text, not a save";
         },
         "not a database"},
        {"newer_schema",
         [](const std::string& path) {
             // The connection closes when the function returns, before the store opens the file.
             // The usable save further down carries user_version 1, so 2 is above it.
             Connection c(path);
             c.exec("PRAGMA user_version = 2");
         },
         "newer version"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(mPath);
        row.make(mPath);
        std::string error;
        // Calls Store::open directly because the fixture's open() would record the expected
        // failure as an error.
        EXPECT_EQ(Store::open(mPath, &error), nullptr);
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
        EXPECT_NE(error.find(mPath), std::string::npos) << error;
    }
}

TEST_F(StoreTest, OpenDoesNotMakeMissingFolders) {
    std::string error;
    // SQLite creates a missing file but not the folder around it, so the open has to fail.
    EXPECT_EQ(Store::open((mDir / "missing" / "save.db").string(), &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(mDir / "missing"));
}

namespace {
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Gives 0 for a database that was never marked and -1 when the value cannot be read.
long long applicationId(const std::string& path) {
    Connection c(path);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(c.db, "PRAGMA application_id", -1, &s, nullptr);
    long long id = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    return id;
}
}  // namespace

// A save as earlier versions wrote it, with no mark: it loads untouched, and its first write marks it.
TEST_F(StoreTest, AnUnmarkedSaveOfOursLoadsAndIsMarkedByItsFirstWrite) {
    {
        Connection c(mPath);
        // The journal mode is kept in the file, so the save is still in WAL mode when the store
        // opens it.
        ASSERT_TRUE(c.exec("PRAGMA journal_mode=WAL"));
        ASSERT_TRUE(c.exec("CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
                           "INSERT INTO kv VALUES('user_name', 3, 'ほむら'), ('tutorial_end', 0, 1);"
                           "PRAGMA user_version = 1"));
    }
    // Closing the last connection moves the WAL's content into the main file, so these bytes are
    // the whole save.
    std::string before = bytesOf(mPath);
    {
        auto store = open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getString("user_name"), "ほむら");
        EXPECT_TRUE(store->getBool("tutorial_end"));
    }
    // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
    EXPECT_TRUE(bytesOf(mPath) == before) << "opening wrote to the save";
    EXPECT_EQ(applicationId(mPath), 0);

    auto store = open();
    ASSERT_TRUE(store);
    store->setInt("user_icon", 2);
    // sync() and not flush(): the mark is read through another connection while the store is open,
    // so the write must have finished.
    ASSERT_TRUE(store->sync());
    EXPECT_EQ(applicationId(mPath), SqliteStore::kApplicationId);
    EXPECT_EQ(store->getString("user_name"), "ほむら");
    EXPECT_FALSE(store->readOnly());
}
