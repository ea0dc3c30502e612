// Where the player is: the process-wide navigation state. Not saved; every start begins at the
// splash screen.
#pragma once
#include <string>

#include "state/screen_types.hpp"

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

// The navigation state, for the code that reads or sets it.
inline GameManager& gm() { return *GameManager::getInstance(); }
