#include "script/route_script.hpp"

#include <cstdio>
#include <fstream>
#include <regex>
#include <nlohmann/json.hpp>

#include "state/story_routes.hpp"

// Sections: beats and timing · the play · one follower · the ends

namespace app {

namespace {

using eng::Value;
using state::RoutePick;
using state::StoryEnd;

// ---- Beats and timing

// An answer comes on the third tick after a pick (2 to 3 s) and the gauge has moved by 2.4 s.
constexpr double kAnswer = 3.2;
constexpr double kEndDelay = 1.2;     // an end shows its dialog or scene 1 s after the pick
constexpr double kDialogClose = 0.3;  // a dialog's fade-out, and a frame to spare
constexpr double kScreenChange = 0.5;
constexpr double kUnknownShow = 30;   // an ending scene whose layout cannot be read: wait long
constexpr double kOpeningToOk = 14;   // texts 0 to 2 at 0.5, 5.5 and 10.5 s, each fading in 1 s, then OK
constexpr double kProfileToStart = 8; // texts 3 to 5 at 0.1, 3.1 and 6.1 s after the profile, then start
constexpr int kFlamingFollowers = 5;
constexpr int kMailFollower = 6, kLastFollower = 7;

// The one table of beat names, in the order they are played.
const std::pair<const char*, RouteBeat> kBeatNames[] = {
    {"opening", RouteBeat::Opening},   {"tutorial", RouteBeat::Tutorial}, {"flaming1", RouteBeat::Flaming1},
    {"flaming2", RouteBeat::Flaming2}, {"flaming3", RouteBeat::Flaming3}, {"flaming4", RouteBeat::Flaming4},
    {"flaming5", RouteBeat::Flaming5}, {"mail", RouteBeat::Mail},         {"end-roll", RouteBeat::EndRoll},
    {"true-ending", RouteBeat::TrueEnding},
};

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string wait(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "wait %.1f", seconds);
    return buf;
}

std::string key(const char* name, int follower) { return std::string(name) + std::to_string(follower); }

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

StoryEnd endFor(int follower) { return follower <= kFlamingFollowers ? StoryEnd::Flaming : StoryEnd::Normal; }

}  // namespace

bool parseRouteBeat(const std::string& name, RouteStop& stop) {
    for (auto& [beatName, beat] : kBeatNames)
        if (name == beatName) {
            stop = {beat, 0, -1};
            return true;
        }
    static const std::regex setBeat("f([1-7])-set([0-9]{1,4})");
    std::smatch m;
    if (!std::regex_match(name, m, setBeat)) return false;
    // The whole play is written up to the set, which ends it wherever it comes.
    stop = {RouteBeat::TrueEnding, std::stoi(m[1]), std::stoi(m[2])};
    return true;
}

std::string routeBeatNames() {
    std::string names;
    for (auto& [name, beat] : kBeatNames) names += std::string(names.empty() ? "" : ", ") + name;
    return names + ", fN-setM (follower N's choice set M reached, N 1 to 7)";
}

RouteScript::RouteScript(const Value& story, RouteOptions options) : mStory(story), mOptions(std::move(options)) {}

// The length of a layout's "show" animation, at 60 frames a second.
double RouteScript::showSeconds(const std::string& layout) const {
    std::ifstream in(mOptions.resourceDir + "/" + layout);
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded()) return kUnknownShow;
    auto show = json["timeline"]["animations"]["show"];
    if (!show.is_object() || !show["from"].is_number() || !show["to"].is_number()) return kUnknownShow;
    return (show["to"].get<double>() - show["from"].get<double>()) / 60.0;
}

std::string RouteScript::choiceText(int follower, int branch, int position) const {
    std::string text = mStory["branch"][follower - 1][branch][position]["choice"].asString();
    replaceAll(text, "[NAME]", mOptions.playerName);
    return oneLine(text);
}

void RouteScript::beat(const std::string& title) {
    line("");
    line("# ---- " + title);
}

// ---- The play

std::string RouteScript::write() {
    mText.clear();
    mProblems.clear();
    for (int f = 1; f <= kLastFollower; ++f)
        if (!state::StoryRoutes(mStory, f).routeTo(endFor(f)))
            mProblems.push_back("follower " + std::to_string(f) + " has no route to its " +
                                (endFor(f) == StoryEnd::Flaming ? "flaming" : "normal") + " end, which the play needs");
    if (!mProblems.empty()) return "";
    line("# The whole story from a fresh store to the true ending (written by tmitter-story route).");
    if (!mOptions.storyArg.empty()) line("# args: --story " + mOptions.storyArg);
    opening();
    if (reached(RouteBeat::Tutorial)) tutorial();
    for (int f = 1; f <= kFlamingFollowers && reached(RouteBeat(int(RouteBeat::Flaming1) + f - 1)); ++f) {
        beat("Follower " + std::to_string(f) + " goes up in flames");
        if (f > 1) openThread(f, "chara=" + std::to_string(f) + " class=2");
        followerStory(f, true, false);
        flamingEnd(f);
        if (f < kFlamingFollowers) toNextFollower(f);
    }
    if (reached(RouteBeat::Mail)) mailArrives();
    if (reached(RouteBeat::EndRoll)) endRoll();
    if (reached(RouteBeat::TrueEnding)) trueEnding();
    if (mOptions.until.follower && !mStopped) {
        mProblems.push_back("follower " + std::to_string(mOptions.until.follower) + "'s route does not pass choice set " +
                            std::to_string(mOptions.until.set));
        return "";
    }
    return mText;
}

// Follower and set are where the play stands, the choices of the set showing.
bool RouteScript::stopsAt(int follower, int set) {
    if (mStopped || follower != mOptions.until.follower || set != mOptions.until.set) return mStopped;
    line("");
    line("# ---- Stopped here: follower " + std::to_string(follower) + "'s choice set " + std::to_string(set) +
         " shows, nothing picked yet");
    mStopped = true;
    return true;
}

void RouteScript::opening() {
    beat("The opening, and the player's profile on the way");
    line("wait 8");
    line("expect-screen 2");
    line(wait(kOpeningToOk));
    line("expect-visible btnOk");
    line("tap btnOk");
    line(wait(kScreenChange));
    line("expect-visible ProfileLayer");
    line("type 0 " + mOptions.playerName);
    line("type 1 " + mOptions.playerId);
    line("tap ProfileLayer/btnIcon02");
    line("tap ProfileLayer/btnOk");
    line("expect user_name " + mOptions.playerName);
    line("expect user_id " + mOptions.playerId);
    line("expect user_icon 3");
    line(wait(kProfileToStart));
    line("expect-visible btnStart");
    line("tap btnStart");
    line("expect show_opening true");
    line(wait(2));
    line("expect-screen 6");
}

// Follower 1's first tmeet, its thread, and the first pick, which opens the reply bar for the
// first time: the tutorial ends and followers 2 to 5 arrive in the talk list.
void RouteScript::tutorial() {
    beat("The tutorial");
    line("expect-dialog DialogTmeetNotice");
    line("tap DialogTmeetNotice/btnClose");
    line(wait(kScreenChange));
    line("expect-cell 0 chara=1 class=7");
    line("tap-cell chara=1 class=7");
    line(wait(kScreenChange));
    line("expect-screen 7");
    line("expect reply_line_index1 1");
    for (const char* dialog : {"DialogProfile", "DialogTutorial00", "DialogTutorial01"}) {
        line(std::string("tap ") + dialog + "/btnClose");
        line(wait(kDialogClose));
    }
    line("expect tutorial_end false");
    mLines[1] = 1;
    followerStory(1, true, true);
    line("expect tutorial_end true");
    for (int f = 2; f <= kFlamingFollowers; ++f) {
        line("expect " + key("follower_release", f) + " true");
        line("expect " + key("reply_line_index", f) + " 1");
        mLines[f] = 1;
    }
}

// ---- One follower

// The picks of the follower's route: the first only (the tutorial's), or all the others.
bool RouteScript::followerStory(int follower, bool flaming, bool firstPickOnly) {
    auto route = state::StoryRoutes(mStory, follower).routeTo(flaming ? StoryEnd::Flaming : StoryEnd::Normal);
    if (!route) return false;
    size_t from = firstPickOnly || follower != 1 ? 0 : 1;
    size_t to = firstPickOnly ? 1 : route->size();
    for (size_t i = from; i < to; ++i) {
        const RoutePick& p = (*route)[i];
        if (stopsAt(follower, p.branch)) return true;
        line("# " + std::to_string(i + 1) + "/" + std::to_string(route->size()) + " \"" +
             choiceText(follower, p.branch, p.position) + "\" (set " + std::to_string(p.branch) + ", gauge " +
             number(p.gaugeBefore) + (i + 1 == route->size() ? ", the end)" : " → " + number(p.gaugeAfter) + ")"));
        pick(follower, p.position, p.gaugeAfter, i + 1 == route->size());
    }
    return true;
}

void RouteScript::pick(int follower, int position, double gaugeAfter, bool last) {
    line("choose " + std::to_string(position));
    line("expect " + key("reply_line_index", follower) + " " + std::to_string(++mLines[follower]));
    if (last) return;
    line(wait(kAnswer));
    line("expect " + key("reply_line_index", follower) + " " + std::to_string(++mLines[follower]));
    line("expect " + key("follower_fire_gauge", follower) + " " + number(gaugeAfter));
}

void RouteScript::openThread(int follower, const std::string& cell) {
    line("tap-cell " + cell);
    line(wait(kScreenChange));
    line("expect-screen 7");
    line("expect-dialog DialogProfile");
    line("tap DialogProfile/btnClose");
    line(wait(kDialogClose));
    line("expect " + key("reply_line_index", follower) + " " + std::to_string(mLines[follower]));
}

// ---- The ends

// The flaming ending scene plays and returns to the thread, which shows the game-over dialog once.
void RouteScript::flamingEnd(int follower) {
    line("expect " + key("follower_fire_now", follower) + " true");
    if (follower == kFlamingFollowers) line("expect follower_mystery_notice true");
    line(wait(kEndDelay));
    line("expect-screen 3");
    char layout[32];
    std::snprintf(layout, sizeof layout, "FireEnding%02d.csb", follower);
    line(wait(1 + showSeconds(layout) + 1.5 + 1));  // fade in, "show", fade out, a second to spare
    line("expect-screen 7");
    line("expect-dialog DialogGameOver");
    line("tap DialogGameOver/btnClose");
    line(wait(kDialogClose));
    line("tap btnBack");
    line(wait(kScreenChange));
}

// Back from follower 1's thread lands on the timeline, from the others' on the talk list.
void RouteScript::toNextFollower(int follower) {
    if (follower == 1) {
        line("expect-screen 6");
        line("tap btnTalk");
        line(wait(kScreenChange));
    }
    line("expect-screen 9");
}

// The first visit to the timeline after the five flaming ends brings follower 6's mail.
void RouteScript::mailArrives() {
    beat("Follower 6 writes by mail, to the normal end");
    line("expect-screen 9");
    line("tap btnTimeline");
    line(wait(kScreenChange));
    line("expect-screen 6");
    line("expect follower_release6 true");
    line("expect mail_notice_badge true");
    line("tap btnMail");
    line(wait(kScreenChange));
    line("expect-screen 12");
    line("expect-dialog DialogProfile");
    line("tap DialogProfile/btnClose");
    line(wait(kDialogClose));
    mLines[kMailFollower] = 1;
    line("expect reply_line_index6 1");
    followerStory(kMailFollower, false, false);
    line("expect follower_clear_now6 true");
    line("expect follower_block6 true");
    line(wait(kEndDelay));
    line("expect-dialog DialogEnd");
}

// The end dialog of follower 6 leads to the end roll, which brings follower 7.
void RouteScript::endRoll() {
    beat("The end roll");
    line("tap DialogEnd/btnClose");
    line(wait(kEndDelay));
    line("expect-screen 4");
    line(wait(1 + showSeconds("EndRollScene.csb") + 1));
    line("expect follower_release7 true");
    line("expect show_end_roll true");
    line("expect-dialog DialogNormal");
    line("tap DialogNormal/btnClose");
    line(wait(1));
    line("expect-screen 6");
}

// Follower 7's normal end is the true ending: three taps page its texts, the last fades in, and a
// tap more returns to the timeline, which shows the true-end dialog.
void RouteScript::trueEnding() {
    beat("Follower 7, to the true ending");
    mLines[kLastFollower] = 1;
    openThread(kLastFollower, "chara=7 class=7");
    followerStory(kLastFollower, false, false);
    line("expect follower_clear_now7 true");
    line(wait(kEndDelay));
    line("expect-screen 5");
    line(wait(1.5));
    for (int page = 1; page <= 3; ++page) {
        line("touch 320 568");
        line(wait(page < 3 ? kDialogClose : 3.8));  // the last page waits 1.5 s, then fades in for 1.5 s
    }
    line("expect-visible oda_clear_text_04");
    line("touch 320 568");
    line("expect show_true_end true");
    line(wait(2));
    line("expect-screen 6");
    line("expect-dialog DialogTrueEnd");
}

}  // namespace app
