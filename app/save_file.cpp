#include "app/save_file.hpp"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/checked_store.hpp"
#include "app/startup_notice.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/sqlite_store.hpp"
#include "state/game_texts.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

// "save.db.broken-20260101-120000" beside the save, stamped with the game's clock in local time.
std::string brokenName(const std::string& path) {
    std::time_t now = std::time_t(eng::Clock::get().now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".broken-" + stamp, name = base;
    for (int n = 2; std::filesystem::exists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

// The save and its write-ahead log (or its journal) move together: the log belongs to that file
// and must never be read into the fresh one. The shared-memory index is only a cache. Empty when
// nothing moved.
std::string moveAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::string aside = brokenName(fs::absolute(path).lexically_normal().string());
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) return "";
    for (const char* log : {"-wal", "-journal"}) {
        if (!fs::exists(path + log)) continue;
        fs::rename(path + log, aside + log, ec);
        if (ec && !fs::remove(path + log, ec)) return "";
    }
    fs::remove(path + "-shm", ec);
    return aside;
}

std::string unusableReason(const std::string& error) {
    if (error.find("newer version") != std::string::npos) return state::gameText("save.reason_newer");
    if (error.find("damaged") != std::string::npos || error.find("malformed") != std::string::npos)
        return state::gameText("save.reason_damaged");
    return state::gameText("save.reason_foreign");
}

void tellSaveMovedAside(const std::string& error, const std::string& aside) {
    eng::log("save: cannot be used, %s (%s); moved to %s, starting a new save", unusableReason(error).c_str(),
             error.c_str(), aside.c_str());
#ifdef __EMSCRIPTEN__
    // The browser's player reaches no file: the page offers the old save as a download.
    StartupNotice::show(state::gameTextFormat("save.moved_aside_web", unusableReason(error)) + "\n" +
                        state::gameText("save.started_again"));
#else
    StartupNotice::show(state::gameTextFormat("save.moved_aside", unusableReason(error)) + "\n" + aside + "\n" +
                        state::gameText("save.started_again"));
#endif
}

void tellSaveFailing(const std::string& error) {
    (void)error;  // the log has it; the player gets what to do
    StartupNotice::show(state::gameText("save.failing"));
}

void tellSaveReadOnly(const std::string& dir, const std::string& error) {
    eng::log("save: cannot be written (%s); playing on from the save without keeping progress", error.c_str());
    StartupNotice::show(state::gameText("save.read_only") + "\n" + dir);
}

// The game still starts, on a save kept in memory only, and the player knows before playing that
// this run will not be kept.
std::unique_ptr<eng::SqliteStore> playUnsaved(const std::string& dir, const std::string& error,
                                              const std::string& notice) {
    eng::log("save: cannot open the save in %s: %s; playing on without saving", dir.c_str(), error.c_str());
    std::fprintf(stderr, "tmitter: cannot open the save in %s: %s\n", dir.c_str(), error.c_str());
    StartupNotice::show(notice + "\n" + state::gameText("save.unsaved") + "\n" + dir);
    std::string memoryError;
    auto store = eng::SqliteStore::open(":memory:", &memoryError);
    if (!store) std::fprintf(stderr, "tmitter: cannot keep a save in memory either: %s\n", memoryError.c_str());
    return store;
}

// What the player is told when nothing of the save could be opened.
std::string cannotOpenNotice(eng::SqliteStore::OpenFault fault, const std::string& error) {
    if (fault == eng::SqliteStore::OpenFault::Unusable)
        return state::gameTextFormat("save.unusable_kept", unusableReason(error));
    return state::gameText("save.cannot_open");
}

}  // namespace

// A save that cannot be used (not a database, damaged, from a newer game) is moved aside, never
// deleted, and a fresh one begun; the player is told where the old one is, or, where it cannot be
// moved, that it is left as it is. A save that can be read but not written is played on from a
// copy in memory. A save that cannot be reached (no folder, a file held by another program) is
// left as it is, and the game plays on a save in memory.
std::unique_ptr<eng::Store> openStore(const std::string& dir, const eng::StoreFaults& faults) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string path = dir + "/save.db", error;
    auto fault = eng::SqliteStore::OpenFault::None;
    auto store = eng::SqliteStore::open(path, &error, &fault);
    if (!store && fault == eng::SqliteStore::OpenFault::Unusable) {
        std::string aside = moveAside(path);
        if (!aside.empty()) {
            tellSaveMovedAside(error, aside);
            store = eng::SqliteStore::open(path, &error, &fault);
        }
    }
    if (store && store->readOnly()) tellSaveReadOnly(dir, error);
    if (!store) store = playUnsaved(dir, error, cannotOpenNotice(fault, error));
    if (!store) return nullptr;
    store->setFaults(faults);
    return std::make_unique<CheckedStore>(std::move(store), eng::Director::get().mainQueue(), tellSaveFailing);
}

}  // namespace app
