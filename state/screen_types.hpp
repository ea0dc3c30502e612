// Which screen shows: the types the frame records and the rules that differ by screen (the music
// of each screen) read.
#pragma once

// Screen types, as recorded in GameManager::mScreenType.
enum ScreenType {
    kScreenSplash = 0,
    kScreenLoading = 1,
    kScreenOpening = 2,
    kScreenFireEnding = 3,
    kScreenEndRoll = 4,
    kScreenTrueEnding = 5,
    kScreenTimeline = 6,
    kScreenReply = 7,
    kScreenHome = 8,
    kScreenTalk = 9,
    kScreenNews = 10,
    kScreenNewsDetail = 11,
    kScreenMail = 12,
    kScreenMyPage = 13,
    kScreenDetail = 14,
};

// Types 6 to 14 are the in-game screens.
inline bool isInGameScreen(int type) { return unsigned(type - kScreenTimeline) <= 8u; }
