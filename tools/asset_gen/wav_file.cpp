#include "tools/asset_gen/wav_file.hpp"

#include <fstream>

namespace assetgen {

namespace {

// WAVE is little-endian throughout.
void put(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xff));
}

}  // namespace

bool WavFile::write(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    uint32_t data = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);        // the size of the format chunk
    put(out, 1, 2);         // PCM
    put(out, 1, 2);         // mono
    put(out, uint32_t(rate), 4);
    put(out, uint32_t(rate) * 2, 4);  // bytes a second
    put(out, 2, 2);         // bytes a frame
    put(out, 16, 2);        // bits a sample
    out.write("data", 4);
    put(out, data, 4);
    for (int16_t s : samples) put(out, uint16_t(s), 2);
    return bool(out);
}

}  // namespace assetgen
