// Plays a track of the sheet into samples: each voice is an oscillator with an envelope per note,
// an optional low-pass and vibrato; the voices are summed and brought to the track's peak.
// Music is rendered as a ring: tails that pass the loop's end come back in at its start, so the
// loop has no seam.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/asset_gen/track_sheet.hpp"

namespace assetgen {

class Synth {
public:
    static constexpr int kRate = 22050;

    std::vector<int16_t> render(const Track& t) const;
    static float seconds(const Track& t);  // music: the loop; an effect: its notes and the last tail

private:
    void addVoice(const Track& t, const Voice& v, std::vector<float>& mix) const;
    void addNote(const Voice& v, const Note& n, double start, double length, std::vector<float>& out, bool ring) const;
};

}  // namespace assetgen
