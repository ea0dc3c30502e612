// A folder of this run's own in the temporary folder (mkdtemp), removed again with the object:
// two runs of the tests at once never meet in a file name.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tmtest {

class TempFolder {
public:
    explicit TempFolder(const std::string& what) {
        std::string tmpl = (std::filesystem::temp_directory_path() / ("tm-" + what + "-XXXXXX")).string();
        if (mkdtemp(tmpl.data())) mPath = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    std::string file(const std::string& name) const { return (mPath / name).string(); }  // a path inside

private:
    std::filesystem::path mPath;
};

}  // namespace tmtest
