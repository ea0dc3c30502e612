// Where the player is: the process-wide navigation state. Not saved; every start begins at the
// splash screen.
#pragma once
#include <string>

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

class GameManager {
public:
    static GameManager* getInstance();

    int mApiLevel = 0;
    int mLabelMode = 1;
    std::string mDetailTmeetCode;
    float mTimelineScrollY = -1.0f;  // -1: no saved position
    int mFollowerId = 0;
    int mScreenType = 0;
    int mEndingReturnType = 0;
    int mThreadOriginType = 0;
    int mPrevScreenType = 0;

    // Back to the state of a fresh process (tests, and the start of a new run in the same process).
    void reset() { *this = GameManager(); }
};
