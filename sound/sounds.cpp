/*
 * Plays music and effects by number, turning the number into a file name through sounds.plist and
 * that into a full path for the audio engine. playBgmId in the store holds the track last asked
 * for, with 0 for none: playBgm compares against it and stopBgm clears it, and both flush the
 * store after writing.
 */
#include "sound/sounds.hpp"

#include "engine/audio_engine.hpp"
#include "engine/file_utils.hpp"
#include "engine/log.hpp"
#include "engine/plist.hpp"
#include "engine/store.hpp"
#include "services/platform.hpp"
#include "state/keys.hpp"
#include "state/screen_types.hpp"

using namespace state;

namespace {
eng::AudioEngine* audio() { return Platform::get().audio; }
// Dereferenced without a test, so the store must be set before a sound is played; a null audio
// engine is allowed and tested at each use.
eng::Store& store() { return *Platform::get().store; }
}  // namespace

// The table is read afresh at every play, so a changed table needs no restart.
std::string Sounds::fileFor(int n) {
    auto table = eng::readPlistFile(eng::FileUtils::get().fullPathFor("sounds.plist"));
    std::string file = table.value[std::to_string(n)].asString();
    if (file.empty()) eng::log("sound %d is not in sounds.plist", n);
    return file;
}

std::string Sounds::getFullPath(const char* file) {
    std::string path = eng::FileUtils::get().fullPathFor(file);
    eng::log("play:%s", path.c_str());
    return path;
}

void Sounds::playBgm(int n, bool loop) {
    setBgmVolume(1.0f);
    if (!get(store(), keys::bgmOn)) return;
    // stopBgm sets the stored number to 0, so playBgm(0) stops a playing track and returns at the
    // next line. A 0 from bgmForScreen must therefore not be passed here if the music is to go on.
    if (isPlayBgm() && n != get(store(), keys::playBgmId)) stopBgm();
    if (n == get(store(), keys::playBgmId)) return;
    std::string file = fileFor(n);
    if (!file.empty() && audio()) audio()->playMusic(getFullPath(file.c_str()), loop);
    set(store(), keys::playBgmId, n);
    store().flush();
}

void Sounds::stopBgm() {
    if (audio()) audio()->stopMusic();
    set(store(), keys::playBgmId, 0);
    store().flush();
}

void Sounds::setBgmVolume(float v) {
    // Volume 0 leaves the track and its stored number in place; -1 goes through stopBgm and clears
    // the number.
    if (v < 0) return stopBgm();
    if (audio()) audio()->setMusicVolume(v);
}

float Sounds::getBgmVolume() { return audio() ? audio()->musicVolume() : 0; }

bool Sounds::isPlayBgm() { return audio() && audio()->isMusicPlaying(); }

void Sounds::playSE(int n) {
    if (!get(store(), keys::seOn)) return;
    std::string file = fileFor(n);
    if (!file.empty() && audio()) audio()->playEffect(getFullPath(file.c_str()), false);
}

// The splash and loading screens keep whatever plays.
int Sounds::bgmForScreen(int screenType, int followerId) {
    switch (screenType) {
    case kScreenOpening: return 1;
    case kScreenFireEnding: return followerId == 6 ? 7 : 6;
    case kScreenEndRoll: return 9;
    case kScreenTrueEnding: return 8;
    case kScreenReply: return followerId == 7 ? 4 : 2;
    case kScreenMail: return 3;
    case kScreenTimeline:
    case kScreenHome:
    case kScreenTalk:
    case kScreenNews:
    case kScreenNewsDetail:
    case kScreenMyPage:
    case kScreenDetail: return 2;
    default: return 0;
    }
}
