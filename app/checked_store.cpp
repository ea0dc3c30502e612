#include "app/checked_store.hpp"

#include "engine/log.hpp"

namespace app {

// One log line when saving stops working and one when it works again, not one per tick.
bool CheckedStore::flush() {
    bool ok = mInner->flush();
    if (ok && mFailing) eng::log("save: written again, nothing pending");
    if (!ok && !mFailing) eng::log("save: not written, kept in memory and tried again at the next save: %s",
                                   mInner->lastError().c_str());
    mFailing = !ok;
    if (!ok && !mTold) {
        mTold = true;
        if (mOnFirstFailure) mOnFirstFailure(mInner->lastError());
    }
    return ok;
}

}  // namespace app
