/*
 * Judges whether a story of sound shape can be played through, and names the parts of it that no
 * route reaches. The shape check runs first, and only if it finds nothing does each follower get a
 * FollowerAnalysis, which puts its questions to its own StoryRoutes and adds to one shared Found.
 * That order is needed, because the follower checks index the story's arrays without testing them.
 * Link and text warnings come after the followers, and the errors are put ahead of the warnings at
 * the end. analyseStory turns the same findings into lines of text, split by severity.
 */
#include "state/story_analysis.hpp"

#include "state/story_texts.hpp"

#include <cstdio>
#include <initializer_list>

#include "host/web_address.hpp"
#include "state/story_check.hpp"
#include "state/story_routes.hpp"

// Sections: paths and texts · one follower · promotion links · analyseStory

namespace state {

namespace {

using eng::Value;

// Followers are numbered from 1 to 7 but the story's arrays count from 0, hence the mFollower - 1
// in the lookups below.
constexpr int kFollowers = 7;
constexpr int kMailFollower = 6;
constexpr int kUndeliveredBranch = 9;  // follower 6's replies from this set fail below 60

// Errors and warnings apart while they are found, so that every error comes first.
struct Found {
    // Each list keeps the order in which its findings were made, so the output runs follower by
    // follower within a severity.
    std::vector<StoryFinding> errors, warnings;
};

// ---- Paths and texts

std::string path(const char* key, std::initializer_list<int> indexes) {
    // path("branch", {2, 4}) gives "branch"[2][4], quotes included, the same form that the shape
    // check writes.
    std::string p = std::string("\"") + key + "\"";
    for (int i : indexes) p += "[" + std::to_string(i) + "]";
    return p;
}

// %g drops trailing zeros, so a gauge of 60.0 reads 60 and one of 59.5 reads 59.5.
std::string gaugeText(double g) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", g);
    return buf;
}

// Reply counts as runs: {10, 11, 12, 17, 18} → "10-12, 17-18".
std::string countRuns(const std::vector<int>& counts) {
    // Needs the counts in ascending order without repeats, as stages() collects them. In the
    // example above, i = 0 runs on to j = 2 and writes 10-12, then i = 3 runs on to j = 4 and
    // writes 17-18. A run of one is written as a bare number.
    std::string text;
    for (size_t i = 0; i < counts.size();) {
        size_t j = i;
        while (j + 1 < counts.size() && counts[j + 1] == counts[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(counts[i]);
        if (j > i) text += "-" + std::to_string(counts[j]);
        i = j + 1;
    }
    return text;
}

// ---- One follower

class FollowerAnalysis {
public:
    // The story and the Found are held by reference, so both must outlive the analysis.
    FollowerAnalysis(const Value& story, int follower, Found& out)
        : mStory(story), mFollower(follower), mOut(out), mRoutes(story, follower) {}
    void run();

private:
    void error(const char* code, const std::string& where, const std::string& what) {
        // The second field is the warning flag. It must agree with the list the finding goes into,
        // because analyseStory sorts by the flag and not by the list.
        mOut.errors.push_back({code, false, where, what});
    }
    void warning(const char* code, const std::string& where, const std::string& what) {
        mOut.warnings.push_back({code, true, where, what});
    }
    void deadEnds();
    void ending(StoryEnd end);
    void releaseSet();
    void unreachedSets();
    void unreachedPosts();
    void stages();
    std::string aboutSet(int branch) const;

    const Value& mStory;
    int mFollower;
    Found& mOut;
    StoryRoutes mRoutes;
};

void FollowerAnalysis::run() {
    deadEnds();
    ending(StoryEnd::Normal);
    ending(StoryEnd::Flaming);
    releaseSet();
    unreachedSets();
    unreachedPosts();
    stages();
}

// The finding is placed at the answer that lacks a choice set, and the choice leading there is
// named in the text, so both ends of the broken link can be found.
void FollowerAnalysis::deadEnds() {
    int f = mFollower - 1;
    for (const DeadEnd& d : mRoutes.deadEnds())
        error(code::kDeadEnd, path("branch_tmeet", {f, d.replyId}),
              "a dead end: " + path("branch", {f, d.branch, d.position}) +
                  " leads to this answer, which offers no choice set (no \"branch_id\")");
}

void FollowerAnalysis::ending(StoryEnd end) {
    // One route is enough, whatever the number of routes that miss this end.
    if (mRoutes.routeTo(end)) return;
    bool normal = end == StoryEnd::Normal;
    std::string what = "follower " + std::to_string(mFollower) + " can never reach the " +
                       (normal ? "normal" : "flaming") + " end: ";
    // Without a gauge range no end choice was reached at all, which calls for other words. A range
    // whose two ends are equal is written as one number: 62 to 75 prints both, 62 to 62 only the
    // first.
    if (auto range = mRoutes.endGauges())
        what += "its end choices are picked at a gauge of " + gaugeText(range->first) +
                (range->second > range->first ? " to " + gaugeText(range->second) : "") + " only (the " +
                (normal ? "normal end needs less than 60" : "flaming end needs 60 or more") + ", starting from " +
                gaugeText(mRoutes.startGauge()) + ")";
    else
        what += "no end choice can be reached from the opening post";
    error(code::kEndUnreachable, path("branch", {mFollower - 1}), what);
}

void FollowerAnalysis::releaseSet() {
    // A negative number means there is no release set to look for. It is tested before the cast,
    // since -1 as a size_t would be huge and count as a missing set.
    int b = releaseBranchOf(mFollower);
    size_t sets = mStory["branch"][mFollower - 1].size();
    if (b >= 0 && size_t(b) >= sets)
        error(code::kNoReleaseSet, path("branch", {mFollower - 1}), "no choice set " + std::to_string(b) + ", whose pick releases follower " +
                                                   std::to_string(mFollower + 1) + " (" + std::to_string(sets) + " sets)");
    // Sets count from 0, so set 9 needs ten of them: with nine, 9 >= 9 holds and the warning is
    // given.
    if (mFollower == kMailFollower && size_t(kUndeliveredBranch) >= sets)
        warning(code::kNoUndeliveredSet, path("branch", {mFollower - 1}),
                "no choice set 9, whose mail replies fail to be delivered while the gauge is below 60");
}

// What the game does with a set beyond offering it, for the warning that nobody is offered it.
std::string FollowerAnalysis::aboutSet(int branch) const {
    if (branch == releaseBranchOf(mFollower)) return " (its pick releases follower " + std::to_string(mFollower + 1) + ")";
    if (mFollower == kMailFollower && branch == kUndeliveredBranch)
        return " (its mail replies fail to be delivered while the gauge is below 60)";
    return "";
}

void FollowerAnalysis::unreachedSets() {
    int sets = int(mStory["branch"][mFollower - 1].size());
    for (int b = 0; b < sets; ++b)
        if (!mRoutes.setReached(b)) warning(code::kSetUnreached, path("branch", {mFollower - 1, b}), "no route reaches this choice set" + aboutSet(b));
}

void FollowerAnalysis::unreachedPosts() {
    int posts = int(mStory["branch_tmeet"][mFollower - 1].size());
    // Starts at 1 because entry 0 is the opening post, which is there without any choice leading
    // to it.
    for (int r = 1; r < posts; ++r)
        if (!mRoutes.postReached(r))
            warning(code::kPostUnreached, path("branch_tmeet", {mFollower - 1, r}), "no reachable choice answers with this post");
}

void FollowerAnalysis::stages() {
    int count = int(mStory["tmeet"][mFollower - 1].size());
    for (int s = 0; s < count; ++s) {
        std::vector<int> counts;
        bool reached = false;
        // Turns tmeetStageFor round by trying each reply count up to and including the cap, and
        // keeping those that give stage s. They come out ascending, as countRuns needs, and one
        // reachable count is enough for the stage to be seen.
        for (int n = 0; n <= kReplyCountCap; ++n) {
            if (tmeetStageFor(mFollower, n) != s) continue;
            counts.push_back(n);
            reached = reached || mRoutes.repliesReached(n);
        }
        std::string where = path("tmeet", {mFollower - 1, s});
        // With no count at all the stage lies outside what the feed uses, so no change to the
        // routes would bring it up. That is told apart from a stage whose counts exist but are not
        // reached.
        if (counts.empty()) warning(code::kStageNeverPosted, where, "the feed never posts from this stage");
        else if (!reached)
            warning(code::kStageUnreached, where, "the feed posts from this stage after " + countRuns(counts) +
                               " replies, and no route makes that many");
    }
}

// ---- Promotion links

// The game opens only web addresses (host::isWebAddress); any other link does nothing when tapped.
void adLinks(const Value& story, Found& out) {
    const Value& ads = story["tmeet_ad"];
    for (int i = 0; i < int(ads.size()); ++i) {
        std::string url = ads[i]["url"].asString();
        if (!host::isWebAddress(url))
            out.warnings.push_back({code::kLinkNotOpened, true, path("tmeet_ad", {i}),
                                    "the link \"" + url +
                                        "\" is no web address (http:// or https://, a host, no spaces): the game "
                                        "will not open it"});
    }
}

}  // namespace

// ---- analyseStory

std::vector<StoryFinding> analyseStoryFindings(const Value& story) {
    Found out;
    // If this finds anything, the rest is skipped and the result holds these errors alone, with no
    // warnings.
    out.errors = findStoryProblems(story);
    // Routes are only searched through a story whose every id lands inside its array.
    if (out.errors.empty()) {
        for (int f = 1; f <= kFollowers; ++f) FollowerAnalysis(story, f, out).run();
        adLinks(story, out);
        for (StoryFinding& f : storyTextWarnings(story)) out.warnings.push_back(std::move(f));
    }
    out.errors.insert(out.errors.end(), out.warnings.begin(), out.warnings.end());
    return out.errors;
}

StoryFindings analyseStory(const Value& story, const std::string& file) {
    StoryFindings out;
    // Uses the flag in each finding to choose its list, so the order within each list stays that
    // of analyseStoryFindings.
    for (const StoryFinding& f : analyseStoryFindings(story))
        (f.warning ? out.warnings : out.errors).push_back(describeFinding(f, file));
    return out;
}

}  // namespace state
