#include "bench/support/scratch_dir.hpp"

#include <unistd.h>

#include <cstdlib>

namespace bench {

std::filesystem::path ScratchDir::root() {
    const char* dir = std::getenv("TM_BENCH_DIR");
    return std::filesystem::absolute(dir && *dir ? dir : "bench-data");
}

// The process id keeps two runs side by side apart.
ScratchDir::ScratchDir(const std::string& name)
    : mPath(root() / (name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(mPath);
    std::filesystem::create_directories(mPath);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

}  // namespace bench
