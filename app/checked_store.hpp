// The game's store: the save file, with a watch on its writes. A write that fails (a full disk, a
// folder that cannot be written any more) is logged, and the player is told once (once more if it
// fails again after a write has worked); the game goes
// on with what it has in memory, the groups stay queued so that the next flush tries them again,
// and nothing counts as saved until a write has succeeded. The file is written behind the game,
// so the news of a failure comes through the main-thread queue, at the next frame.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/sqlite_store.hpp"

namespace eng {
class MainQueue;
}

namespace app {

class CheckedStore final : public eng::Store {
public:
    using Trouble = std::function<void(const std::string& error)>;
    // onFirstFailure runs on the main thread, at the first failed write of the run and at the first
    // after each recovery; the news is posted to `queue`, which must outlive the store.
    CheckedStore(std::unique_ptr<eng::SqliteStore> inner, eng::MainQueue& queue, Trouble onFirstFailure);
    ~CheckedStore() override;
    // Runs after every flush that handed the writer something: the browser's page keeps the save
    // at once, not on a later timer.
    void onFlush(std::function<void()> afterFlush) { mAfterFlush = std::move(afterFlush); }

    bool getBool(const std::string& k, bool def = false) const override { return mInner->getBool(k, def); }
    int getInt(const std::string& k, int def = 0) const override { return mInner->getInt(k, def); }
    float getFloat(const std::string& k, float def = 0) const override { return mInner->getFloat(k, def); }
    std::string getString(const std::string& k, const std::string& def = "") const override {
        return mInner->getString(k, def);
    }
    bool has(const std::string& k) const override { return mInner->has(k); }

    void setBool(const std::string& k, bool v) override { mInner->setBool(k, v); }
    void setInt(const std::string& k, int v) override { mInner->setInt(k, v); }
    void setFloat(const std::string& k, float v) override { mInner->setFloat(k, v); }
    void setString(const std::string& k, const std::string& v) override { mInner->setString(k, v); }
    void erase(const std::string& k) override { mInner->erase(k); }

    bool flush() override;
    bool sync() override { return mInner->sync(); }
    std::string lastError() const override { return mInner->lastError(); }
    std::vector<std::pair<std::string, std::string>> dump() const override { return mInner->dump(); }
    uint64_t familyRevision(const std::string& f) const override { return mInner->familyRevision(f); }

private:
    struct Watch;
    std::shared_ptr<Watch> mWatch;  // the news of the writer outlives nothing it was sent to
    std::unique_ptr<eng::SqliteStore> mInner;
    std::function<void()> mAfterFlush;
};

}  // namespace app
