// Synthesises every track of the sheet into "sound/<name>.wav" of the output folder.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

class SoundBuilder {
public:
    static constexpr float kLongestEffect = 1.0f;  // seconds; effects answer taps and must not linger

    // False when the sheet is malformed, an effect is too long or a file could not be written.
    bool build(const std::filesystem::path& sheet, const std::filesystem::path& outDir);
    int count() const { return mCount; }
    const std::vector<std::string>& errors() const { return mErrors; }

private:
    std::vector<std::string> mErrors;
    int mCount = 0;
};

}  // namespace assetgen
