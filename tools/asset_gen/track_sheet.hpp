// The sheet of music and effects (res/sound/tracks.txt): every track is data, read here into notes
// that the synth plays. The format is described in docs/assets.md.
#pragma once
#include <string>
#include <vector>

namespace assetgen {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Note {
    std::vector<float> pitches;  // frequencies in Hz; empty for a rest
    float glideTo = 0;           // the single pitch slides here while the note is held; 0: no slide
    float beats = 0;
};

struct Voice {
    std::string name;
    Wave wave = Wave::Sine;
    float volume = 0.2f;
    float attack = 0.01f, decay = 0.1f, sustain = 0.7f, release = 0.2f;  // seconds, level, seconds
    float gate = 0.9f;    // share of a note's length that is held before the release starts
    float duty = 0.5f;    // of a square wave
    float tone = 0;       // low-pass corner in Hz; 0: open
    float vibratoDepth = 0, vibratoRate = 5;  // semitones, Hz
    std::vector<Note> notes;
    float beats() const;  // the length of the pattern
};

struct Track {
    std::string name;    // the file is sound/<name>.wav (the build makes it .ogg)
    bool music = false;  // music loops seamlessly; an effect plays once
    float tempo = 120;   // beats a minute
    float beats = 0;     // music: the loop's length (every voice repeats to fill it)
    float peak = 0.7f;   // the loudest sample after mixing, of full scale
    std::vector<Voice> voices;
    int line = 0;  // where it starts in the sheet
};

class TrackSheet {
public:
    // False with a message naming the line when the sheet is malformed.
    bool parse(const std::string& text, std::string* error);
    const std::vector<Track>& tracks() const { return mTracks; }

    static float frequencyOf(const std::string& note);  // "A4" → 440, "C#5", "Bb3"; 0 when not a note

private:
    void parseLine(const std::vector<std::string>& words);
    void startTrack(const std::vector<std::string>& words);
    void startVoice(const std::vector<std::string>& words);
    void addNotes(const std::vector<std::string>& words);
    void finishTrack();
    std::vector<Track> mTracks;
    int mLine = 0;
};

}  // namespace assetgen
