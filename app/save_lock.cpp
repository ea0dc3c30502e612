#include "app/save_lock.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

namespace app {

namespace {

std::atomic<bool> gRaise{false};

void noteRaise(int) { gRaise = true; }

// The process is this very program: a number read from a lock on a shared folder is never
// signalled blindly.
bool isThisGame(pid_t pid) {
    std::error_code ec;
    auto theirs = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec) return false;
    auto ours = std::filesystem::read_symlink("/proc/self/exe", ec);
    return !ec && theirs.filename() == ours.filename();
}

}  // namespace

SaveLock::~SaveLock() {
    if (mFd >= 0) ::close(mFd);  // the lock goes with the file's last descriptor in this process
}

std::unique_ptr<SaveLock> SaveLock::take(const std::string& dir, pid_t* holder) {
    *holder = 0;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int fd = ::open((dir + "/save.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::unique_ptr<SaveLock>(new SaveLock(-1));
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &whole) == 0) return std::unique_ptr<SaveLock>(new SaveLock(fd));
    if (errno != EACCES && errno != EAGAIN) return std::unique_ptr<SaveLock>(new SaveLock(fd));  // no locks here
    if (fcntl(fd, F_GETLK, &whole) == 0 && whole.l_type != F_UNLCK) *holder = whole.l_pid;
    ::close(fd);
    return nullptr;
}

void SaveLock::listenForRaise() {
    struct sigaction action {};
    action.sa_handler = noteRaise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}

bool SaveLock::raiseAsked() { return gRaise.exchange(false); }

bool SaveLock::askToRaise(pid_t holder) {
    return holder > 0 && isThisGame(holder) && ::kill(holder, SIGUSR1) == 0;
}

}  // namespace app
