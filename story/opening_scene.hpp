// The opening (type 2): six texts tell how the player comes to Tmitter, one after another, paced
// by a timer; a tap shows the next one at once. After the third an OK button opens the profile
// editor, after the sixth a start button leads onto the timeline. Nothing of it is stored but
// the fact that it was finished ("show_opening").
#pragma once
#include <string>

#include "engine/node_path.hpp"
#include "frame/common.hpp"

class OpeningScene : public Common {
public:
    ~OpeningScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;

    void openingUpdate(float dt);          // the timer's step: fades in text mOpeningStep
    void skipUpdate();                     // a tap's step: text mOpeningStep at once
    void skipOpening(void* sender);        // "skip_opening", posted by a tap on the screen
    void callOpeningUpdate(void* sender);  // "profile_setting_end": the profile has been saved

    bool isSkipping() const { return mSkipping; }

private:
    void startTimer(float interval, float delay);
    void stopTimer();
    void fadeInButton(const std::string& name, float seconds);
    void setButtonHandlers();
    void onOkTapped();
    void onStartTapped();
    eng::NodePtr part(const std::string& name, eng::CodePlace where = {}) const;
    eng::NodePtr text(int n) const;

    bool mSkipping = false;  // from a tap until 2.5 s after it
};
