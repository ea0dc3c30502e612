// Sections: numbers and notes · lines · tracks and voices.
#include "tools/asset_gen/track_sheet.hpp"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {

// Reads the sheet line by line into tracks, their voices and their notes. The first word of a line
// decides whether it opens a track, opens a voice or adds notes, and the last track and its last
// voice are the ones being filled. A track is checked as a whole only when the next one starts or
// the text ends. Helpers report a fault by throwing this error without a position; parse() catches
// it and puts the current line number in front.
struct SheetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- numbers and notes

float number(const std::string& word) {
    try {
        size_t used = 0;
        auto slash = word.find('/');
        if (slash != std::string::npos) {  // "1/3" for triplets
            float a = std::stof(word.substr(0, slash)), b = std::stof(word.substr(slash + 1));
            if (b != 0) return a / b;
        } else {
            float v = std::stof(word, &used);
            // stof stops quietly at the first character it cannot use, so "1.5x" would pass as 1.5
            // without this comparison.
            if (used == word.size()) return v;
        }
    } catch (const std::exception&) {
    }
    // Stands outside the try because SheetError is itself a std::exception and would be swallowed
    // there. Unreadable words and a zero divisor both end up here.
    throw SheetError("\"" + word + "\" is not a number");
}

// "C4+E4+G4:2", "r:1", "A4~E5:0.5"
Note parseNote(const std::string& word) {
    // The length is split off first, then the slide, then the chord. "C4+E4+G4:2" gives three
    // pitches for 2 beats; "A4~E5:0.5" gives the pitch 440 with glideTo near 659.3. A rest returns
    // early with no pitches.
    auto colon = word.rfind(':');
    if (colon == std::string::npos) throw SheetError("\"" + word + "\" needs a length, as in C4:1");
    Note n;
    n.beats = number(word.substr(colon + 1));
    if (n.beats <= 0) throw SheetError("\"" + word + "\" should last longer than 0 beats");
    std::string pitch = word.substr(0, colon);
    if (pitch == "r") return n;
    if (auto tilde = pitch.find('~'); tilde != std::string::npos) {
        n.glideTo = TrackSheet::frequencyOf(pitch.substr(tilde + 1));
        if (n.glideTo == 0) throw SheetError("\"" + word + "\" slides to no note");
        pitch = pitch.substr(0, tilde);
    }
    std::stringstream parts(pitch);
    for (std::string p; std::getline(parts, p, '+');) {
        float f = TrackSheet::frequencyOf(p);
        if (f == 0) throw SheetError("\"" + p + "\" is not a note");
        n.pitches.push_back(f);
    }
    // glideTo holds a single target, so a chord would have no way to say where its other notes go.
    if (n.glideTo != 0 && n.pitches.size() != 1) throw SheetError("\"" + word + "\": only one note can slide");
    return n;
}

Wave waveOf(const std::string& w) {
    const std::pair<const char*, Wave> waves[] = {{"sine", Wave::Sine},   {"square", Wave::Square},
                                                  {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
                                                  {"noise", Wave::Noise}};
    for (auto& [name, wave] : waves)
        if (w == name) return wave;
    throw SheetError("\"" + w + "\" is not a wave (sine, square, triangle, saw, noise)");
}

// "key value..." pairs after the fixed words of a line.
class Options {
public:
    // The number in from is the index of the first word after the fixed ones. The words are held
    // by reference and must outlive this object.
    Options(const std::vector<std::string>& words, size_t from) : mWords(words), mAt(from) {}
    bool next(std::string& key) {
        if (mAt >= mWords.size()) return false;
        key = mWords[mAt++];
        return true;
    }
    // Shares its position with next(), so a caller has to take all the values of a key before
    // asking for the next key; otherwise a number would be read as a key.
    float value(const std::string& key) {
        if (mAt >= mWords.size()) throw SheetError("\"" + key + "\" needs a value");
        return number(mWords[mAt++]);
    }

private:
    const std::vector<std::string>& mWords;
    size_t mAt;
};

// A comment starts with a word that begins with '#' (a sharp inside a note, "G#4", is no comment).
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::stringstream in(line);
    for (std::string w; in >> w && w[0] != '#';) words.push_back(w);
    return words;
}

}  // namespace

// Rests count too, and a voice without notes gives 0, which finishTrack() refuses.
float Voice::beats() const {
    float sum = 0;
    for (auto& n : notes) sum += n.beats;
    return sum;
}

// Counts semitones as MIDI does, where A4 is 69, and each twelve double the frequency. "Bb3" is 11
// - 1 = 10, plus (3 + 1) * 12, so 58 and about 233.1 Hz. "Cb4" comes to 59, the same as "B3".
float TrackSheet::frequencyOf(const std::string& note) {
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return 0;
    int semitone = steps[note[0] - 'A'];
    size_t at = 1;
    if (note[at] == '#') semitone++, at++;
    else if (note[at] == 'b') semitone--, at++;
    // Exactly one octave digit from 0 to 8 must be left, so "C#", "A10" and "A9" are no notes.
    if (at + 1 != note.size() || note[at] < '0' || note[at] > '8') return 0;
    int midi = (note[at] - '0' + 1) * 12 + semitone;
    return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
}

// ---- lines

bool TrackSheet::parse(const std::string& text, std::string* error) {
    // Starting afresh lets one sheet object parse again. After a failure the tracks read so far
    // stay in mTracks, so the result has to be looked at before tracks() is used.
    mTracks.clear();
    mLine = 0;
    std::stringstream in(text);
    try {
        for (std::string line; std::getline(in, line);) {
            ++mLine;
            auto words = wordsOf(line);
            if (!words.empty()) parseLine(words);
        }
        // No later line closes the last track, so it is checked here.
        finishTrack();
    } catch (const SheetError& e) {
        if (error) *error = "line " + std::to_string(mLine) + ": " + e.what();
        return false;
    }
    return true;
}

// The order of the tests matters: each one makes sure that the back() used after it exists, first
// the track, then its voice.
void TrackSheet::parseLine(const std::vector<std::string>& words) {
    if (words[0] == "music" || words[0] == "effect") return startTrack(words);
    if (mTracks.empty()) throw SheetError("a track starts with \"music NAME\" or \"effect NAME\"");
    if (words[0] == "voice") return startVoice(words);
    if (mTracks.back().voices.empty()) throw SheetError("notes belong to a voice: start one with \"voice NAME WAVE\"");
    addNotes(words);
}

// ---- tracks and voices

void TrackSheet::startTrack(const std::vector<std::string>& words) {
    // Has to come before the new track is pushed, since finishTrack() checks the last one in the
    // list.
    finishTrack();
    if (words.size() < 2) throw SheetError("the track needs a name");
    Track t;
    t.name = words[1];
    t.music = words[0] == "music";
    t.line = mLine;
    Options o(words, 2);
    for (std::string key; o.next(key);) {
        if (key == "tempo") t.tempo = o.value(key);
        else if (key == "beats") t.beats = o.value(key);
        else if (key == "peak") t.peak = o.value(key);
        else throw SheetError("a track knows tempo, beats and peak, not \"" + key + "\"");
    }
    if (t.tempo <= 0) throw SheetError("the tempo should be above 0");
    // The default of 0 beats makes a missing "beats" fail here. An effect may leave it out.
    if (t.music && t.beats <= 0) throw SheetError("music needs its loop length: \"beats N\"");
    mTracks.push_back(t);
}

void TrackSheet::startVoice(const std::vector<std::string>& words) {
    if (words.size() < 3) throw SheetError("a voice is \"voice NAME WAVE options...\"");
    Voice v;
    v.name = words[1];
    v.wave = waveOf(words[2]);
    Options o(words, 3);
    for (std::string key; o.next(key);) {
        if (key == "vol") v.volume = o.value(key);
        else if (key == "adsr") {
            // The comma operator works from left to right, so the four numbers are taken in the
            // order they are written.
            v.attack = o.value(key), v.decay = o.value(key), v.sustain = o.value(key), v.release = o.value(key);
        } else if (key == "gate") v.gate = o.value(key);
        else if (key == "duty") v.duty = o.value(key);
        else if (key == "tone") v.tone = o.value(key);
        else if (key == "vib") v.vibratoDepth = o.value(key), v.vibratoRate = o.value(key);
        else throw SheetError("a voice knows vol, adsr, gate, duty, tone and vib, not \"" + key + "\"");
    }
    mTracks.back().voices.push_back(v);
}

void TrackSheet::addNotes(const std::vector<std::string>& words) {
    // Notes are appended, so a voice's pattern may run over several lines.
    auto& notes = mTracks.back().voices.back().notes;
    for (auto& w : words)
        if (w != "|") notes.push_back(parseNote(w));  // bars may be marked with |
}

// A music voice repeats to fill the loop, so its pattern has to divide the loop exactly.
void TrackSheet::finishTrack() {
    // There is nothing to check before the first track or in an empty sheet.
    if (mTracks.empty()) return;
    const Track& t = mTracks.back();
    if (t.voices.empty()) throw SheetError("the track \"" + t.name + "\" has no voice");
    for (auto& v : t.voices) {
        float b = v.beats();
        if (b <= 0) throw SheetError("the voice \"" + v.name + "\" of \"" + t.name + "\" has no notes");
        // The voices of an effect may differ in length, as nothing has to fit a loop.
        if (!t.music) continue;
        // In a loop of 16 beats a voice of 4 fits 4 times, while one of 6 gives 2.67 and is
        // refused. The tolerance allows for rounding in sums of lengths such as 1/3. The lower
        // bound catches a voice far longer than the loop, whose quotient would round to 0 and pass
        // the first test.
        float times = t.beats / b;
        if (std::fabs(times - std::round(times)) > 1e-3f || times < 0.999f)
            throw SheetError("the voice \"" + v.name + "\" of \"" + t.name + "\" lasts " + std::to_string(b) +
                             " beats, which does not divide the loop of " + std::to_string(t.beats));
    }
}

}  // namespace assetgen
