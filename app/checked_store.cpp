#include "app/checked_store.hpp"

#include "engine/log.hpp"
#include "engine/scheduler.hpp"

namespace app {

// Used on the main thread only.
struct CheckedStore::Watch {
    Trouble onFirstFailure;
    bool told = false;

    void tell(const std::string& error) {
        if (told) return;
        told = true;
        if (onFirstFailure) onFirstFailure(error);
    }
};

// One log line when saving stops working and one when it works again, not one per tick; the
// player is told once each time it stops. They are
// written at once, from the writer, so that they are in the log even when the game ends next.
CheckedStore::CheckedStore(std::unique_ptr<eng::SqliteStore> inner, eng::MainQueue& queue, Trouble onFirstFailure)
    : mWatch(std::make_shared<Watch>(Watch{std::move(onFirstFailure)})), mInner(std::move(inner)) {
    mInner->setWriteWatch([&queue, watch = std::weak_ptr<Watch>(mWatch)](bool failing, const std::string& error) {
        if (!failing) {
            eng::log("save: written again");
            // Trouble that comes back later is news again: the player thinks all is kept by then.
            queue.post([watch] {
                if (auto w = watch.lock()) w->told = false;
            });
            return;
        }
        eng::log("save: not written, kept in memory and tried again at the next save: %s", error.c_str());
        queue.post([watch, error] {
            if (auto w = watch.lock()) w->tell(error);
        });
    });
}

bool CheckedStore::flush() {
    bool handed = mInner->pendingCount() > 0;
    bool ok = mInner->flush();
    if (handed && mAfterFlush) mAfterFlush();
    return ok;
}

// The writer finishes (and may still report) before the watch goes.
CheckedStore::~CheckedStore() { mInner.reset(); }

}  // namespace app
