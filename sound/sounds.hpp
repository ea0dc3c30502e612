// The game's sound: one looping music track at a time and short effects, both by number through
// the table "sounds.plist". Honours the player's music and effect switches and remembers the
// music playing so that revisiting a screen does not restart it.
#pragma once
#include <string>

class Sounds {
public:
    static void playBgm(int n, bool loop);
    static void stopBgm();
    static void setBgmVolume(float v);  // a negative volume stops the music
    static float getBgmVolume();
    static bool isPlayBgm();
    static void playSE(int n);
    static std::string getFullPath(const char* file);
    // The music of a screen type (the fire ending's and the thread's differ by follower); 0 for
    // a screen that keeps whatever plays.
    static int bgmForScreen(int screenType, int followerId);

private:
    static std::string fileFor(int n);  // the table's entry for a sound number; empty when none
};
