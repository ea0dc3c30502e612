// Writes 16-bit mono PCM as a RIFF WAVE file, the form the game's audio reads for music and effects.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

class WavFile {
public:
    static bool write(const std::string& path, const std::vector<int16_t>& samples, int rate);
};

}  // namespace assetgen
