// One game per save: the game on a data folder holds a lock on its "save.lock" for as long as it
// runs, and a second game started on the same folder finds it held and steps aside, asking the
// first to come to the front.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

namespace app {

class SaveLock {
public:
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // The lock on dir's save. Null when another game holds it: *holder is then that game's
    // process (0 when it cannot be told). A folder that cannot be locked at all (read-only,
    // unreachable) gives a lock that holds nothing: the save's own trouble is told elsewhere.
    static std::unique_ptr<SaveLock> take(const std::string& dir, pid_t* holder);

    // The game holding a save asks to come to the front (SIGUSR1, sent only to a process that is
    // this game); the window takes it on its next frame.
    static void listenForRaise();
    static bool raiseAsked();  // true once per request
    static bool askToRaise(pid_t holder);

private:
    explicit SaveLock(int fd) : mFd(fd) {}
    int mFd;
};

}  // namespace app
