/*
 * Renders each track of a sheet to its own WAV file. A sheet that cannot be read or parsed ends
 * the build at once, while a track that fails is recorded and the rest are still built.
 */
#include "tools/asset_gen/sound_builder.hpp"

#include <fstream>
#include <sstream>

#include "tools/asset_gen/synth.hpp"
#include "tools/asset_gen/track_sheet.hpp"
#include "tools/asset_gen/wav_file.hpp"

namespace assetgen {

namespace fs = std::filesystem;

bool SoundBuilder::build(const fs::path& sheet, const fs::path& outDir) {
    std::ifstream in(sheet);
    if (!in) {
        mErrors.push_back(sheet.string() + ": cannot be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    TrackSheet tracks;
    std::string error;
    if (!tracks.parse(text.str(), &error)) {
        mErrors.push_back(sheet.string() + ": " + error);
        return false;
    }
    std::error_code ec;
    fs::create_directories(outDir / "sound", ec);
    Synth synth;
    for (auto& t : tracks.tracks()) {
        std::string where = sheet.string() + ":" + std::to_string(t.line) + ": " + t.name;
        // Music may have any length. An effect's length includes its release: at tempo 120, one
        // beat at gate 1 with a release of 0.5 s lasts exactly 1 s and is refused.
        if (!t.music && Synth::seconds(t) >= kLongestEffect) {
            mErrors.push_back(where + ": an effect should be shorter than 1 s, this one lasts " +
                              std::to_string(Synth::seconds(t)) + " s");
            continue;
        }
        fs::path out = outDir / "sound" / (t.name + ".wav");
        if (WavFile::write(out.string(), synth.render(t), Synth::kRate)) mCount++;
        else mErrors.push_back(out.string() + ": cannot be written");
    }
    return mErrors.empty();
}

}  // namespace assetgen
