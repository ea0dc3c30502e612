// A folder of its own for one benchmark's files, on the disk the benchmarks are asked to measure
// ($TM_BENCH_DIR, else ./bench-data): made empty at creation, removed with the object.
#pragma once
#include <filesystem>
#include <string>

namespace bench {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    std::string file(const std::string& name) const { return (mPath / name).string(); }

    static std::filesystem::path root();  // where every scratch folder goes

private:
    std::filesystem::path mPath;
};

}  // namespace bench
