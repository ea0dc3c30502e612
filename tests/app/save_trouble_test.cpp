// A save the game cannot use, or cannot write: the game never crashes and never starts over
// silently. A save that cannot be used is moved aside under a dated name and the player told where
// it is; a save that cannot be written is reported once while the game goes on from memory.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "app/command_line.hpp"
#include "engine/sqlite_store.hpp"
#include "support/game_process.hpp"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A save as the game writes it: the table of values on page 2, its key index on page 3.
void makeSave(const fs::path& p) {
    auto store = eng::SqliteStore::open(p.string());
    ASSERT_TRUE(store);
    store->setBool("tutorial_end", true);
    store->setString("user_name", "ほむら");
    ASSERT_TRUE(store->flush());
}

// A save as the browser kept it before it checkpointed: every value in its log beside a main file
// of one page. Copied while the game's connection still holds it open, as a page killed leaves it.
void makeSaveInItsLog(const fs::path& p) {
    fs::path side = p.parent_path().parent_path() / "side";
    fs::create_directories(side);
    auto store = eng::SqliteStore::open((side / "save.db").string());
    ASSERT_TRUE(store);
    store->setBool("tutorial_end", true);
    store->setString("user_name", "ほむら");
    ASSERT_TRUE(store->sync());
    ASSERT_LE(fs::file_size(side / "save.db"), 4096u) << "the main file holds more than its first page";
    fs::copy_file(side / "save.db", p, fs::copy_options::overwrite_existing);
    fs::copy_file(side / "save.db-wal", p.string() + "-wal", fs::copy_options::overwrite_existing);
}

void garblePage(const fs::path& p, int page) {
    std::string bytes = readFile(p);
    ASSERT_GE(bytes.size(), size_t(page) * 4096);
    bytes.replace(size_t(page - 1) * 4096, 4096, std::string(4096, 'x'));
    writeFile(p, bytes);
}

void sql(const fs::path& p, const char* statements) {
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Our save whose newest writes are still in its log, beside a file a newer game marked: the state
// a newer game leaves when it ends without folding its log back.
void makeNewerSaveInItsLog(const fs::path& p) {
    fs::path live = p.string() + ".live";
    sqlite3* db = nullptr;
    sqlite3_open(live.c_str(), &db);
    auto run = [&](const char* statements) {
        EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    };
    run("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0");
    run(eng::SqliteStore::kTableSql);
    run("INSERT INTO kv VALUES('user_name', 3, 'ほむら'); PRAGMA user_version = 2");
    // Copied while the connection is open: closing would fold the log into the file.
    fs::copy_file(live, p, fs::copy_options::overwrite_existing);
    fs::copy_file(live.string() + "-wal", p.string() + "-wal", fs::copy_options::overwrite_existing);
    sqlite3_close(db);
    fs::remove(live);
}

// The value a kept copy (with its log) holds for the key; "(none)" when it holds none.
std::string keptValue(const fs::path& p, const char* key) {
    sqlite3* db = nullptr;
    std::string out = "(none)";
    if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

struct BadSave {
    const char* name;
    std::function<void(const fs::path& save)> make;
    const char* told;  // what the player reads on the notice is in the log too
    bool withLog = false;      // the save's log must be kept beside the copy, as it was
    bool keepsValues = false;  // the copy, with its log, still holds the player's name
};

void PrintTo(const BadSave& b, std::ostream* os) { *os << b.name; }

const BadSave kBadSaves[] = {
    {"NotADatabase", [](const fs::path& p) { writeFile(p, "<plist><dict/></plist> is not a save\n"); }, "不是本遊戲的存檔"},
    {"DamagedValues", [](const fs::path& p) { makeSave(p); garblePage(p, 2); }, "檔案已損壞"},
    // The values still read; only the check at start finds the damage.
    {"DamagedIndex", [](const fs::path& p) { makeSave(p); garblePage(p, 3); }, "檔案已損壞"},
    {"NewerGame", [](const fs::path& p) { makeSave(p); sql(p, "PRAGMA user_version = 2"); }, "由較新版本的遊戲寫入"},
    {"ForeignDatabase", [](const fs::path& p) { sql(p, "CREATE TABLE notes(t); PRAGMA user_version = 1"); }, "不是本遊戲的存檔"},
    // Other programs' databases, each one step away from a save of ours.
    {"PhotosDatabase", [](const fs::path& p) { sql(p, "CREATE TABLE photos(id INTEGER PRIMARY KEY, path TEXT)"); },
     "不是本遊戲的存檔"},
    {"OtherShapeOfKv", [](const fs::path& p) { sql(p, "CREATE TABLE kv(k TEXT, v TEXT); INSERT INTO kv VALUES('a', 'b')"); },
     "不是本遊戲的存檔"},
    // A table named kv at our schema number, alone and unmarked as an early save of ours, is still
    // not ours unless it has our columns and key.
    {"KvOfOtherColumnsAtOurVersion",
     [](const fs::path& p) { sql(p, "CREATE TABLE kv(k TEXT, v TEXT); INSERT INTO kv VALUES('a', 'b'); PRAGMA user_version = 1"); },
     "不是本遊戲的存檔"},
    {"KvWithoutItsKeyAtOurVersion",
     [](const fs::path& p) {
         sql(p, "CREATE TABLE kv(key TEXT, type INTEGER NOT NULL, value); INSERT INTO kv VALUES('tutorial_end', 0, 1);"
                "PRAGMA user_version = 1");
     },
     "不是本遊戲的存檔"},
    {"OurShapeAndMoreTables",
     [](const fs::path& p) {
         sql(p, "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value); CREATE TABLE photos(id);"
                "PRAGMA user_version = 1");
     },
     "不是本遊戲的存檔"},
    {"AnotherProgramsMark",
     [](const fs::path& p) {
         sql(p, "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
                "PRAGMA user_version = 1; PRAGMA application_id = 1179469136");
     },
     "不是本遊戲的存檔"},
    // A save that lives in its log, and the log gone bad: nothing of it would be read.
    {"SaveInAJunkLog",
     [](const fs::path& p) {
         makeSaveInItsLog(p);
         writeFile(p.string() + "-wal", std::string(5000, 'j'));
     },
     "檔案已損壞"},
    {"SaveInACutLog",
     [](const fs::path& p) {
         makeSaveInItsLog(p);
         fs::resize_file(p.string() + "-wal", fs::file_size(p.string() + "-wal") - 100);
     },
     "檔案已損壞"},
    {"SaveInALogCutToItsHeader",
     [](const fs::path& p) {
         makeSaveInItsLog(p);
         fs::resize_file(p.string() + "-wal", 32);
     },
     "檔案已損壞"},
    // A log beside it must not stay for the fresh save to read pages of the old one (SQLite drops
    // a log it cannot use; one it could not drop leaves with the save).
    {"NotADatabaseWithLog",
     [](const fs::path& p) {
         writeFile(p, std::string(4096, 'x'));
         writeFile(p.string() + "-wal", "log of the old save");
     },
     "不是本遊戲的存檔", true},
    // Its newest values live only in its log: the copy kept without it would hold nothing.
    {"NewerGameWithItsValuesInItsLog", makeNewerSaveInItsLog, "由較新版本的遊戲寫入", true, true},
};

class SaveTrouble : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tm-trouble-XXXXXX").string();
        mWork = mkdtemp(tmpl.data());
        mData = mWork / "data";
        fs::create_directories(mData);
    }
    void TearDown() override { fs::remove_all(mWork); }

    std::vector<fs::path> broken() const {
        std::vector<fs::path> out;
        for (auto& f : fs::directory_iterator(mData))
            if (f.path().filename().string().rfind("save.db.broken-", 0) == 0) out.push_back(f.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path mWork, mData;
};

class UnusableSave : public SaveTrouble, public testing::WithParamInterface<BadSave> {};

TEST_P(UnusableSave, IsMovedAsideTheNoticeSaysWhereAndAFreshSaveBegins) {
    fs::path save = mData / "save.db";
    GetParam().make(save);
    std::string original = readFile(save), originalLog = readFile(save.string() + "-wal");

    auto end = tmtest::runGame(mData,
                               "wait 1\n"
                               "expect-visible startup_notice\n"
                               "wait 4.5\n"
                               "expect-visible startup_notice\n"
                               "tap startup_notice\n"
                               "expect-hidden startup_notice\n"
                               "set-group marker=fresh\n"
                               "restart\n"
                               "wait 1\n"
                               "expect-hidden startup_notice\n"
                               "expect marker fresh\n"
                               "expect tutorial_end false\n");
    ASSERT_EQ(end.status, 0) << end.output;

    auto aside = broken();
    ASSERT_GE(aside.size(), 1u) << end.output;
    EXPECT_TRUE(readFile(aside[0]) == original) << "the save was changed before it was moved";
    EXPECT_EQ(aside[0].filename().string().size(), std::string("save.db.broken-20260101-000000").size());
    if (GetParam().withLog) {
        ASSERT_EQ(aside.size(), 2u) << "the log did not go with the save";
        EXPECT_EQ(aside[1].string(), aside[0].string() + "-wal");
        EXPECT_TRUE(readFile(aside[1]) == originalLog) << "the log was changed before it was moved";
    }
    if (GetParam().keepsValues) {
        EXPECT_EQ(keptValue(aside[0], "user_name"), "ほむら");
    }
    EXPECT_LE(aside.size(), 2u);
    EXPECT_EQ(readFile(save.string() + "-wal").find("log of the old save"), std::string::npos);
    EXPECT_EQ(count(end.output, "moved to " + aside[0].string()), 1u) << end.output;
    EXPECT_NE(end.output.find(GetParam().told), std::string::npos) << end.output;
}

// Two saves found unusable in the same second of the game's clock each keep a copy of their own,
// with their own logs.
TEST_F(SaveTrouble, TwoUnusableSavesInTheSameSecondKeepACopyEach) {
    fs::path save = mData / "save.db";
    std::vector<std::string> originals;
    for (const char* text : {"first file that is not a save", "second file that is not a save"}) {
        writeFile(save, std::string(text) + std::string(4096, 'x'));
        writeFile(save.string() + "-wal", std::string("log of the ") + text);
        originals.push_back(readFile(save));
        auto end = tmtest::runGame(mData, "wait 0.5\n");  // every run starts at the same clock second
        ASSERT_EQ(end.status, 0) << end.output;
    }
    auto aside = broken();
    ASSERT_EQ(aside.size(), 4u);
    std::vector<std::string> kept, logs;
    for (auto& p : aside) (p.string().ends_with("-wal") ? logs : kept).push_back(readFile(p));
    std::sort(kept.begin(), kept.end());
    std::sort(originals.begin(), originals.end());
    EXPECT_TRUE(kept == originals) << "one copy took the other's place";
    for (auto& p : aside) {
        if (p.string().ends_with("-wal")) continue;
        EXPECT_TRUE(fs::exists(p.string() + "-wal")) << p << " lost its log";
    }
    EXPECT_EQ(logs.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Saves, UnusableSave, testing::ValuesIn(kBadSaves),
                         [](const testing::TestParamInfo<BadSave>& info) { return std::string(info.param.name); });

// A sound log carries the save whole, though the main file holds nothing of its own.
TEST_F(SaveTrouble, SaveThatLivesInItsLogOpensWhole) {
    makeSaveInItsLog(mData / "save.db");
    auto end = tmtest::runGame(mData, "wait 1\nexpect-hidden startup_notice\nexpect user_name ほむら\n");
    ASSERT_EQ(end.status, 0) << end.output;
    EXPECT_TRUE(broken().empty());
}

// A folder, or a save, that cannot be written: nothing in it changes. A save of ours is played on
// with the player told that progress is not kept; another program's file stays where it is.
struct Unwritable {
    const char* name;
    std::function<void(const fs::path& save)> make;
    bool lockFolder;     // else the file
    const char* loaded;  // the name the game starts with
    const char* told;
};

void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.name; }

const Unwritable kUnwritable[] = {
    {"OurSaveInAReadOnlyFolder", makeSave, true, "ほむら", "從現在起的進度不會保存"},
    {"OurReadOnlySave", makeSave, false, "ほむら", "從現在起的進度不會保存"},
    {"ForeignFileInAReadOnlyFolder", [](const fs::path& p) { sql(p, "CREATE TABLE photos(id INTEGER PRIMARY KEY)"); },
     true, "炎", "也無法移開，檔案保持原樣"},
};

class UnwritableSave : public SaveTrouble, public testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableSave, IsLeftAsItWasAndTheGameSaysProgressIsNotKept) {
    const Unwritable& row = GetParam();
    fs::path save = mData / "save.db";
    row.make(save);
    std::string original = readFile(save);
    fs::path locked = row.lockFolder ? mData : save;
    fs::perms before = fs::status(locked).permissions();
    fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    tmtest::GameProcess p;
    p.obeyPermissions = true;
    auto end = tmtest::runGame(mData,
                               std::string("wait 1\n"
                                           "expect-visible startup_notice\n"
                                           "expect user_name ") + row.loaded + "\n"
                               "set-group user_name=改名\n"
                               "wait 1\n"
                               "expect user_name 改名\n",
                               p);
    fs::permissions(locked, before);
    ASSERT_EQ(end.status, 0) << end.output;
    EXPECT_NE(end.output.find(row.told), std::string::npos) << end.output;
    EXPECT_EQ(count(end.output, "save: not written"), 0u) << end.output;
    EXPECT_TRUE(readFile(save) == original) << "the save was changed";
    EXPECT_TRUE(broken().empty());
}

INSTANTIATE_TEST_SUITE_P(Saves, UnwritableSave, testing::ValuesIn(kUnwritable),
                         [](const testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.name); });

// A save the game cannot reach is not the save's fault: nothing is moved, the game says why and
// plays on, unsaved.
TEST_F(SaveTrouble, SaveThatCannotBeReachedIsLeftAloneAndTheGamePlaysOnUnsaved) {
    fs::remove(mData);
    writeFile(mData, "a file where the data folder should be");
    auto end = tmtest::runGame(mData,
                               "wait 1\n"
                               "expect-visible startup_notice\n"
                               "set-group name=ほむら\n"
                               "wait 1\n"
                               "expect name ほむら\n");
    EXPECT_EQ(end.status, 0) << end.output;
    EXPECT_NE(end.output.find("cannot open the save"), std::string::npos) << end.output;
    EXPECT_EQ(count(end.output, "save: not written"), 0u) << end.output;
    EXPECT_EQ(readFile(mData), "a file where the data folder should be");
}

// Every flush fails: logged once, shown once, the game goes on from memory and nothing is saved.
TEST_F(SaveTrouble, FailingFlushesAreToldOnceAndNothingCountsAsSaved) {
    tmtest::GameProcess p;
    p.args.insert(p.args.end(), {"--fault", "flush-fail=1"});
    auto end = tmtest::runGame(mData,
                               "wait 1\n"
                               "expect-visible startup_notice\n"
                               "set-group name=ほむら\n"
                               "expect name ほむら\n"
                               "wait 8\n"
                               "expect-hidden startup_notice\n"
                               "expect-screen 2\n"
                               "set-group again=1\n"
                               "wait 1\n"
                               "expect-hidden startup_notice\n",
                               p);
    ASSERT_EQ(end.status, 0) << end.output;
    EXPECT_EQ(count(end.output, "save: not written"), 1u) << end.output;
    EXPECT_EQ(count(end.output, "save: written again"), 0u) << end.output;
    auto store = eng::SqliteStore::open((mData / "save.db").string());
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->dump().empty());
}

// The save's faults come only from a test's --fault: the game reads nothing of them from its
// environment, and takes none outside a headless run.
TEST_F(SaveTrouble, FaultsComeOnlyFromATestsHeadlessRun) {
    tmtest::GameProcess p;
    p.env = {"TM_FLUSH_FAIL=1", "TM_FLUSH_STOP_AT=1", "TM_FLUSH_JOURNAL=" + (mData.parent_path() / "journal").string()};
    auto end = tmtest::runGame(mData, "wait 1\nset-group name=ほむら\nwait 1\nexpect-hidden startup_notice\n", p);
    ASSERT_EQ(end.status, 0) << end.output;
    EXPECT_EQ(count(end.output, "save: not written"), 0u) << end.output;
    EXPECT_FALSE(fs::exists(mData.parent_path() / "journal"));
    auto store = eng::SqliteStore::open((mData / "save.db").string());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getString("name"), "ほむら");

    for (const char* wrong : {"flush-fail", "flush-fail=0", "flush-stop=3", "flush-journal="}) {
        tmtest::GameProcess bad;
        bad.args.insert(bad.args.end(), {"--fault", wrong});
        end = tmtest::runGame(mData, "wait 1\n", bad);
        EXPECT_EQ(end.status, 2) << wrong << ": " << end.output;
        EXPECT_NE(end.output.find("unknown fault " + std::string(wrong)), std::string::npos) << end.output;
    }
    std::string error;
    EXPECT_FALSE(app::parseOptions({"--fault", "flush-fail=1"}, &error)) << "a window run";
    EXPECT_EQ(error, "--fault is for headless test runs only");
    auto options = app::parseOptions({"--headless", "--fault", "flush-fail=3", "--fault", "flush-journal=j"}, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(app::toArguments(*options),
              (std::vector<std::string>{"--headless", "--fault", "flush-journal=j", "--fault", "flush-fail=3"}))
        << "a restart keeps them";
}

// A real full disk: no file may grow past 1 MiB, and a text of 2 MiB cannot be written. The flush
// fails with everything pending kept; once the text is small again, the next flush writes it all.
TEST_F(SaveTrouble, FullDiskIsRetriedAtTheNextFlush) {
    tmtest::GameProcess p;
    p.fileSizeLimit = 1 << 20;
    auto end = tmtest::runGame(mData,
                               "wait 1\n"
                               "set-group before=1\n"
                               "set-group big=" + std::string(2 << 20, 'x') + " during=1\n"
                               "wait 0.1\n"
                               "expect-visible startup_notice\n"
                               "expect during 1\n"
                               "set-group big=small after=1\n"
                               "restart\n"
                               "expect before 1\n"
                               "expect during 1\n"
                               "expect big small\n"
                               "expect after 1\n",
                               p);
    ASSERT_EQ(end.status, 0) << end.output;
    EXPECT_EQ(count(end.output, "save: not written"), 1u) << end.output;
    EXPECT_EQ(count(end.output, "save: written again"), 1u) << end.output;
}

// Trouble that comes back after the save recovered is told again, and the second recovery keeps
// everything too: fail, recover, fail, recover.
TEST_F(SaveTrouble, TroubleAfterARecoveryIsToldAgainAndRecoveredAgain) {
    tmtest::GameProcess p;
    p.fileSizeLimit = 1 << 20;
    const std::string big = std::string(2 << 20, 'x');
    auto end = tmtest::runGame(mData,
                               "wait 1\n"
                               "set-group first=1\n"
                               "set-group big=" + big + "\n"
                               "wait 0.1\n"
                               "expect-visible startup_notice\n"
                               "set-group big=small second=1\n"
                               "wait 9\n"
                               "expect-hidden startup_notice\n"
                               "set-group big=" + big + " third=1\n"
                               "wait 0.1\n"
                               "expect-visible startup_notice\n"
                               "set-group big=small fourth=1\n"
                               "restart\n"
                               "expect first 1\n"
                               "expect second 1\n"
                               "expect third 1\n"
                               "expect fourth 1\n"
                               "expect big small\n",
                               p);
    ASSERT_EQ(end.status, 0) << end.output.substr(0, 4000);
    EXPECT_EQ(count(end.output, "save: not written"), 2u) << end.output.substr(0, 4000);
    EXPECT_EQ(count(end.output, "save: written again"), 2u) << end.output.substr(0, 4000);
}

}  // namespace
