// The game's store: the save file, with a watch on its flushes. A flush that fails (a full disk, a
// folder that cannot be written any more) is logged, and the player is told once; the game goes
// on with what it has in memory, the changes stay pending so that the next flush tries them again,
// and nothing counts as saved until a flush has succeeded.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/store.hpp"

namespace app {

class CheckedStore final : public eng::Store {
public:
    using Trouble = std::function<void(const std::string& error)>;
    // onFirstFailure runs at the first failed flush of the run.
    CheckedStore(std::unique_ptr<eng::Store> inner, Trouble onFirstFailure)
        : mInner(std::move(inner)), mOnFirstFailure(std::move(onFirstFailure)) {}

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
    std::string lastError() const override { return mInner->lastError(); }
    std::vector<std::pair<std::string, std::string>> dump() const override { return mInner->dump(); }
    uint64_t familyRevision(const std::string& f) const override { return mInner->familyRevision(f); }

private:
    std::unique_ptr<eng::Store> mInner;
    Trouble mOnFirstFailure;
    bool mFailing = false;  // the last flush failed
    bool mTold = false;
};

}  // namespace app
