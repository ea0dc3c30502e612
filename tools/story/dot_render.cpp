/*
 * Finds dot through PATH, blocks until it exits and turns the outcome into true or a reason in
 * why, which stays untouched on success.
 */
#include "tools/story/dot_render.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace story_tool {

bool renderPng(const std::string& dotFile, const std::string& pngFile, std::string& why) {
    std::vector<std::string> args = {"dot", "-Tpng", dotFile, "-o", pngFile};
    std::vector<char*> argv;
    // These pointers borrow the strings in args, so args must not change before the spawn; the
    // list has to end with a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, "dot", nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        why = err == ENOENT ? "Graphviz's dot is not installed (Debian package graphviz)"
                            : std::string("cannot run dot: ") + std::strerror(err);
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait, so EINTR means wait again, not failure.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            why = std::string("waiting for dot: ") + std::strerror(errno);
            return false;
        }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    why = "dot failed on " + dotFile;
    return false;
}

}  // namespace story_tool
