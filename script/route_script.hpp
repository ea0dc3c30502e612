// The scripted play (script_runner.hpp) of a whole story, written from the story file: from a
// fresh store through the opening and the profile, the tutorial, followers 1 to 5 each to the
// flaming end, follower 6's mail to its normal end and the end roll, and follower 7 to the true
// ending, with an `expect` at every beat. The picks are the shortest routes of StoryRoutes; the
// waits follow the game's own (an answer 2 to 3 s after a pick, the ending scenes as long as
// their layouts' "show" animations).
#pragma once
#include <string>
#include <vector>

#include "engine/value.hpp"

namespace app {

// The beats in the order they are played; a script may stop after any of them, or in a thread
// (RouteStop).
enum class RouteBeat { Opening, Tutorial, Flaming1, Flaming2, Flaming3, Flaming4, Flaming5, Mail, EndRoll, TrueEnding };

// Where a script stops: after a whole beat, or in a follower's thread as one of the choice sets
// its route passes comes up, its choices showing and none picked yet.
struct RouteStop {
    RouteBeat beat = RouteBeat::TrueEnding;
    int follower = 0;  // 1 to 7 with a set; 0: the beat's end
    int set = -1;      // the choice set ("branch" index) the follower's route reaches
};

struct RouteOptions {
    std::string storyArg;     // written as "# args: --story <this>" when not empty
    std::string resourceDir;  // the layouts' folder (res/), for the lengths of the ending scenes
    std::string playerName = "路線測試";
    std::string playerId = "route_test";
    RouteStop until;
};

// Beat names as the tools take them (tmitter-story route --until, tmitter --at): "opening",
// "tutorial", "flaming1" … "flaming5", "mail", "end-roll", "true-ending", each the end of that
// beat, and "fN-setM", follower N's choice set M reached. False for an unknown name.
bool parseRouteBeat(const std::string& name, RouteStop& stop);
// The names as a usage text says them.
std::string routeBeatNames();

class RouteScript {
public:
    RouteScript(const eng::Value& story, RouteOptions options);

    // The script; empty when some follower has no route to the end the play needs, with the
    // reasons in problems(). The story must pass checkStory.
    std::string write();
    const std::vector<std::string>& problems() const { return mProblems; }

private:
    // Once the stop is reached the script is whole: nothing more is written.
    void line(const std::string& text) {
        if (!mStopped) mText += text + "\n";
    }
    void beat(const std::string& title);
    bool reached(RouteBeat beat) const { return int(beat) <= int(mOptions.until.beat); }
    bool stopsAt(int follower, int set);
    void opening();
    void tutorial();
    bool followerStory(int follower, bool flaming, bool firstPickOnly);
    void pick(int follower, int position, double gaugeAfter, bool last);
    void flamingEnd(int follower);
    void toNextFollower(int follower);
    void mailArrives();
    void endRoll();
    void trueEnding();
    void openThread(int follower, const std::string& cell);
    double showSeconds(const std::string& layout) const;
    std::string choiceText(int follower, int branch, int position) const;

    eng::Value mStory;  // a copy: values share their arrays, and a script may outlive the caller's story
    RouteOptions mOptions;
    std::string mText;
    int mLines[8] = {};  // lines in each follower's thread, as the play goes
    std::vector<std::string> mProblems;
    bool mStopped = false;
};

}  // namespace app
