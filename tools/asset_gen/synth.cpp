// Sections: waves · envelopes · notes · voices and the mix.
#include "tools/asset_gen/synth.hpp"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// ---- waves

// Softens the step of a square or saw wave so that high notes do not alias into hiss.
double blep(double t, double dt) {
    // t and dt are fractions of a period. The correction runs from -1 to 0 in the step after the
    // jump and from 0 to 1 in the step before it.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

struct Oscillator {
    Wave wave;
    float duty;
    double phase = 0;  // 0..1
    // The fixed start value makes noise come out the same on every build.
    uint32_t seed = 0x2545F491u;
    double held = 0;

    double next(double freq) {
        // The cap of half a period per sample also means that a single subtraction below brings
        // phase back under 1.
        double dt = std::min(freq / Synth::kRate, 0.5);
        double out = 0;
        switch (wave) {
        case Wave::Sine: out = std::sin(kTwoPi * phase); break;
        case Wave::Triangle: out = 1 - 4 * std::fabs(phase - 0.5); break;
        case Wave::Saw: out = 2 * phase - 1 - blep(phase, dt); break;
        case Wave::Square: {
            out = phase < duty ? 1 : -1;
            // The rise at phase 0 and the fall at duty are softened apart, with opposite signs.
            // The shift moves the fall to 0: with duty 0.25, phase 0.25 gives 0.
            out += blep(phase, dt);
            out -= blep(std::fmod(phase + 1 - duty, 1.0), dt);
            break;
        }
        case Wave::Noise: out = held; break;
        }
        phase += dt;
        if (phase >= 1) {
            phase -= 1;
            seed = seed * 1664525u + 1013904223u;  // noise is held for one period: higher notes are brighter
            // The shift leaves 24 bits, so the quotient lies from 0 to just under 2 and the result
            // from -1 to just under 1.
            held = double(seed >> 8) / double(1u << 23) - 1;
        }
        return out;
    }
};

// ---- envelopes

double envelope(const Voice& v, double t, double held) {
    // With attack 0.1, decay 0.2 and sustain 0.5, the level at 0.2 is 0.75. A decay of 0 never
    // reaches its division.
    auto level = [&](double at) {
        if (at < v.attack) return at / std::max(v.attack, 1e-4f);
        if (at < v.attack + v.decay) return 1 - (1 - v.sustain) * (at - v.attack) / v.decay;
        return double(v.sustain);
    };
    if (t < held) return level(t);
    // The release falls from the level reached when the note was let go, so a note shorter than
    // its attack does not jump.
    double fall = (t - held) / std::max(v.release, 1e-3f);
    return fall >= 1 ? 0 : level(held) * (1 - fall);
}

// One pole, run over the ring twice for music so that its state at the start is the state at the end.
void lowPass(std::vector<float>& s, float corner, bool ring) {
    if (corner <= 0 || s.empty()) return;
    double a = 1 - std::exp(-kTwoPi * corner / Synth::kRate);
    double y = 0;
    // Pass 0 only settles y; samples are written in pass 1.
    for (int pass = ring ? 0 : 1; pass < 2; ++pass)
        for (auto& x : s) {
            y += a * (x - y);
            if (pass == 1) x = float(y);
        }
}

}  // namespace

// ---- notes

void Synth::addNote(const Voice& v, const Note& n, double start, double length, std::vector<float>& out,
                    bool ring) const {
    double held = length * v.gate;
    size_t count = size_t((held + v.release) * kRate);
    size_t first = size_t(start * kRate);
    for (float pitch : n.pitches) {
        // Each pitch of a chord gets its own oscillator, starting at phase 0.
        Oscillator osc{v.wave, v.duty};
        for (size_t i = 0; i < count; ++i) {
            size_t at = first + i;
            // In music a tail beyond the end wraps to the start: in a loop of 1000 samples,
            // position 1010 lands on 10. An effect is cut off instead.
            if (ring) at %= out.size();
            else if (at >= out.size()) break;
            double t = double(i) / kRate;
            double f = pitch;
            // The glide is even in pitch, not in hertz: halfway from 220 to 880 it is at 440. It
            // stays at the target during the release.
            if (n.glideTo > 0) f = pitch * std::pow(n.glideTo / pitch, std::min(t / std::max(held, 1e-3), 1.0));
            // The depth is in semitones, so 12 swings an octave each way.
            if (v.vibratoDepth > 0) f *= std::pow(2.0, v.vibratoDepth / 12 * std::sin(kTwoPi * v.vibratoRate * t));
            out[at] += float(osc.next(f) * envelope(v, t, held) * v.volume);
        }
    }
}

// ---- voices and the mix

float Synth::seconds(const Track& t) {
    double beat = 60.0 / t.tempo;
    if (t.music) return float(t.beats * beat);
    double longest = 0;
    for (auto& v : t.voices) {
        double at = 0;
        for (auto& n : v.notes) {
            // Rests move the position on but do not lengthen the sound, so a rest at the end adds
            // nothing.
            if (!n.pitches.empty()) longest = std::max(longest, (at + n.beats * v.gate) * beat + v.release);
            at += n.beats;
        }
    }
    return float(longest);
}

void Synth::addVoice(const Track& t, const Voice& v, std::vector<float>& mix) const {
    // Each voice has its own buffer so that its tone filter does not touch the others.
    std::vector<float> out(mix.size(), 0.f);
    double beat = 60.0 / t.tempo;
    double pattern = v.beats();
    // Rounding keeps a small division error from losing a repeat: 16 beats of a 4-beat pattern
    // play it 4 times.
    int repeats = t.music ? int(std::lround(t.beats / pattern)) : 1;
    double at = 0;
    for (int r = 0; r < repeats; ++r)
        for (auto& n : v.notes) {
            if (!n.pitches.empty()) addNote(v, n, at * beat, n.beats * beat, out, t.music);
            at += n.beats;
        }
    lowPass(out, v.tone, t.music);
    for (size_t i = 0; i < mix.size(); ++i) mix[i] += out[i];
}

std::vector<int16_t> Synth::render(const Track& t) const {
    std::vector<float> mix(size_t(std::ceil(seconds(t) * kRate)), 0.f);
    for (auto& v : t.voices) addVoice(t, v, mix);
    float loudest = 0;
    for (float s : mix) loudest = std::max(loudest, std::fabs(s));
    // The loudest sample is brought to the track's peak: 2.0 with peak 0.8 gives gain 0.4. Silence
    // gets 0, which avoids dividing by zero.
    float gain = loudest > 0 ? t.peak / loudest : 0;
    std::vector<int16_t> pcm(mix.size());
    // The clamp keeps the product within 16 bits even if peak is above 1.
    for (size_t i = 0; i < mix.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(mix[i] * gain, -1.f, 1.f) * 32767));
    return pcm;
}

}  // namespace assetgen
