// The game killed at random moments and inside its flushes: after every kill the save opens on the
// next start, passes SQLite's integrity check, and holds exactly the groups of writes whose flush
// had committed, each whole, and nothing of any other. What was committed is told by the store's
// flush journal (--fault flush-journal=FILE).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <optional>
#include <random>

#include "engine/sqlite_store.hpp"
#include "support/game_process.hpp"

namespace fs = std::filesystem;
using tmtest::GameProcess;

namespace {

using Values = std::map<std::string, std::string>;
using Group = std::map<std::string, std::optional<std::string>>;  // no value: the key was erased

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

Group parseEntries(const std::string& line) {
    Group g;
    std::stringstream in(line);
    std::string entry;
    std::getline(in, entry, '\t');  // "begin N"
    while (std::getline(in, entry, '\t')) {
        size_t eq = entry.find('=');
        if (eq == std::string::npos) g[unescape(entry)] = std::nullopt;
        else g[unescape(entry.substr(0, eq))] = unescape(entry.substr(eq + 1));
    }
    return g;
}

void applyGroup(Values& v, const Group& g) {
    for (const auto& [k, value] : g) {
        if (value) v[k] = *value;
        else v.erase(k);
    }
}

// Follows the journal across runs: what it adds since the last read.
struct Journal {
    fs::path path;
    size_t offset = 0;

    // One transaction may hold several groups: their "begin" lines come before its one "commit".
    struct News {
        std::vector<Group> committed;
        std::vector<Group> begun;  // their rows were written and COMMIT began, but no line says it ended
    };
    News read() {
        News news;
        std::ifstream in(path);
        in.seekg(std::streamoff(offset));
        std::vector<Group> open;
        for (std::string line; std::getline(in, line);) {
            offset += line.size() + 1;
            if (line.rfind("begin ", 0) == 0) {
                open.push_back(parseEntries(line));
                continue;
            }
            if (line.rfind("commit ", 0) == 0) news.committed.insert(news.committed.end(), open.begin(), open.end());
            open.clear();
        }
        news.begun = open;
        return news;
    }
};

class CrashSafety : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tm-crash-XXXXXX").string();
        mWork = mkdtemp(tmpl.data());
        mData = mWork / "data";
        mJournal.path = mWork / "journal.txt";
        mProcess.args.insert(mProcess.args.end(), {"--fault", "flush-journal=" + mJournal.path.string()});
    }
    void TearDown() override { fs::remove_all(mWork); }

    // Groups of five texts, each marked with the run, and the game's own writes between.
    static constexpr int kGroups = 120;
    static std::string script(int run) {
        std::string s = "wait 0.1\n";
        for (int g = 0; g < kGroups; ++g) {
            s += "set-group";
            for (int k = 0; k < 5; ++k) {
                std::string id = std::to_string(g) + "_" + std::to_string(k);
                s += " g" + id + "=r" + std::to_string(run) + "." + id;
            }
            s += "\nwait 0.3\n";
        }
        return s + "expect " + kLastKey + " " + lastValue(run) + "\n";
    }
    static inline const std::string kLastKey = "g" + std::to_string(kGroups - 1) + "_4";
    static std::string lastValue(int run) { return "r" + std::to_string(run) + "." + kLastKey.substr(1); }

    // The save as the next start finds it, checked on a copy so the game gets its own files back.
    testing::AssertionResult holdsModel(const std::vector<Group>& begun) {
        fs::path copy = mWork / "check";
        fs::remove_all(copy);
        fs::create_directories(copy);
        for (const char* f : {"save.db", "save.db-wal"})
            if (fs::exists(mData / f)) fs::copy_file(mData / f, copy / f);
        std::string path = (copy / "save.db").string();
        if (auto r = integrityOk(path); !r) return r;
        std::string error;
        auto store = eng::SqliteStore::open(path, &error);
        if (!store) return testing::AssertionFailure() << "the save does not open: " << error;
        Values actual;
        for (auto& [k, v] : store->dump()) actual[k] = v;
        if (actual == mModel) return testing::AssertionSuccess();
        if (!begun.empty()) {
            Values with = mModel;
            for (const Group& g : begun) applyGroup(with, g);
            if (actual == with) {
                mModel = with;  // that transaction had committed when the process died
                return testing::AssertionSuccess();
            }
        }
        return testing::AssertionFailure() << describeDifference(actual);
    }

    static testing::AssertionResult integrityOk(const std::string& path) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        std::string verdict;
        sqlite3_exec(db, "PRAGMA integrity_check", [](void* out, int, char** cols, char**) {
            *static_cast<std::string*>(out) += cols[0] ? cols[0] : "null";
            return 0;
        }, &verdict, nullptr);
        sqlite3_close(db);
        if (verdict == "ok") return testing::AssertionSuccess();
        return testing::AssertionFailure() << "integrity check: " << verdict;
    }

    std::string describeDifference(const Values& actual) const {
        std::string out = "the save differs from the committed groups:";
        for (auto& [k, v] : mModel)
            if (!actual.count(k) || actual.at(k) != v) out += "\n  " + k + ": committed \"" + v + "\", stored \"" + (actual.count(k) ? actual.at(k) : "(none)") + "\"";
        for (auto& [k, v] : actual)
            if (!mModel.count(k)) out += "\n  " + k + ": stored \"" + v + "\", never committed";
        return out;
    }

    // One run on the same save, then the check; the groups it committed join the model.
    void runAndCheck(int run, GameProcess process, bool expectBegunAbsent = false) {
        SCOPED_TRACE("run " + std::to_string(run));
        process.seed = uint32_t(run);
        tmtest::GameEnd end = tmtest::runGame(mData, script(run), process);
        Journal::News news = mJournal.read();
        for (auto& g : news.committed) applyGroup(mModel, g);
        if (expectBegunAbsent) {
            EXPECT_TRUE(news.begun.empty()) << "a flush stopped before COMMIT was journaled as begun";
        }
        ASSERT_TRUE(holdsModel(news.begun)) << end.output;
        for (auto& f : fs::directory_iterator(mData))
            ASSERT_EQ(f.path().filename().string().find("broken"), std::string::npos) << end.output;
        mLastEnd = end;
        mLastCommitted = news.committed.size();
    }

    fs::path mWork, mData;
    Journal mJournal;
    GameProcess mProcess;
    Values mModel;
    tmtest::GameEnd mLastEnd;
    size_t mLastCommitted = 0;
};

// A whole run first tells how many journal lines a run writes. Each kill then waits for a random
// number of them to appear and falls a random fraction of a millisecond later: anywhere from
// before the first flush to after the last, inside flushes and between them.
TEST_F(CrashSafety, SaveKeepsEveryCommittedGroupWholeAcrossFiftyKills) {
    runAndCheck(0, mProcess);
    ASSERT_EQ(mLastEnd.status, 0) << mLastEnd.output;
    uintmax_t runLength = fs::file_size(mJournal.path);

    std::mt19937 chance(9);
    std::uniform_int_distribution<uintmax_t> progress(0, runLength);
    std::uniform_int_distribution<long> jitter(0, 500);
    int cutShort = 0;  // kills that fell after some flush and before the run's last group
    for (int run = 1; run <= 50; ++run) {
        GameProcess p = mProcess;
        uintmax_t until = mJournal.offset + progress(chance);
        p.killWhen = [this, until] {
            std::error_code ec;
            return fs::file_size(mJournal.path, ec) >= until;
        };
        p.killAfter = std::chrono::microseconds(jitter(chance));
        runAndCheck(run, p);
        if (HasFatalFailure()) return;
        auto last = mModel.find(kLastKey);
        if (mLastEnd.signal == SIGKILL && mLastCommitted > 0 && last->second != lastValue(run)) ++cutShort;
    }
    EXPECT_GE(cutShort, 25) << "too few kills fell in the middle of a run";
    runAndCheck(51, mProcess);
    EXPECT_EQ(mLastEnd.status, 0) << mLastEnd.output;
}

// The fault flush-stop-at=N kills the process inside the transaction of flush N, with half its rows written
// and no COMMIT.
// The first start on a fresh save writes more than the later ones, so the flushes are counted on
// the second.
TEST_F(CrashSafety, KillInsideAFlushLeavesNothingOfItsGroup) {
    runAndCheck(0, mProcess);
    runAndCheck(1, mProcess);
    ASSERT_EQ(mLastEnd.status, 0) << mLastEnd.output;
    size_t flushes = mLastCommitted;
    ASSERT_GT(flushes, 30u);
    int run = 2;
    for (size_t stopAt : {size_t(1), size_t(2), flushes / 4, flushes / 2, flushes * 3 / 4, flushes - 2}) {
        GameProcess p = mProcess;
        p.args.insert(p.args.end(), {"--fault", "flush-stop-at=" + std::to_string(stopAt)});
        runAndCheck(run, p, true);
        if (HasFatalFailure()) return;
        EXPECT_EQ(mLastEnd.signal, SIGKILL) << mLastEnd.output;
        // Flush N may share its transaction with those just before it: they are lost with it.
        EXPECT_LE(mLastCommitted, stopAt - 1);
        ++run;
    }
    runAndCheck(run, mProcess);
    EXPECT_EQ(mLastEnd.status, 0) << mLastEnd.output;
}

}  // namespace
