#include "app/story_reload.hpp"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/startup_notice.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "frame/common.hpp"
#include "frame/game_manager.hpp"
#include "services/platform.hpp"
#include "engine/file_utils.hpp"
#include "engine/plist.hpp"
#include "state/story_analysis.hpp"
#include "state/story_data.hpp"
#include "state/story_keys.hpp"
#include "state/story_places.hpp"
#include "state/story_repair.hpp"

namespace app {

namespace {

constexpr size_t kProblemsShown = 6;  // the notice holds a few; the rest go to the log
constexpr const char* kWatchKey = "story_watch";
constexpr const char* kReopenKey = "story_reopen_bar";
constexpr const char* kWaitKey = "story_wait_sound";

std::string& shownAs() {
    static std::string name;
    return name;
}

std::string counted(size_t n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

std::string listed(std::string text, const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size() && i < kProblemsShown; ++i) text += "\n" + lines[i];
    if (lines.size() > kProblemsShown) text += "\n…";
    return text;
}

// At start no story plays yet: the game starts once the file is sound.
std::string waiting(const std::vector<std::string>& problems) {
    return listed("The story file cannot be played yet (" + counted(problems.size(), "problem") +
                      "). Mend and save it: the game starts then.",
                  problems);
}

std::string refusal(const std::vector<std::string>& problems) {
    return listed("The story file is not taken (" + counted(problems.size(), "problem") +
                      "); the story before it plays on. Mend and save it.",
                  problems);
}

// What the check says of the story just taken beyond what the game needs: routes, keys, texts.
std::vector<std::string> warningsOf(const std::string& label) {
    std::vector<std::string> out;
    std::optional<std::string> text = eng::FileUtils::get().readText(state::kStoryFile);
    if (!text) return out;
    eng::PlistResult parsed = eng::parsePlist(*text);
    if (!parsed.ok()) return out;
    for (const state::PlacedFinding& f : state::placeFindings(state::analyseStoryFindings(parsed.value), *text))
        if (f.finding.warning) out.push_back(state::placedMessage(f, label));
    for (const state::PlacedFinding& f : state::storyKeyFindings(*text))
        if (f.finding.warning) out.push_back(state::placedMessage(f, label));
    return out;
}

// The screen showing, built afresh from the story just taken, as a visit to it would build it;
// the navigation state stays as it is. The splash, loading, opening and ending scenes run on and
// read the new story when they hand over.
// The reply bar open before stays open when the new story still offers a choice there.
Common* runningScreen() {
    auto scene = eng::Director::get().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<Common*>(scene->getChildren().front().get());
}

void rebuildScreen() {
    int type = GameManager::getInstance()->mScreenType;
    if (!isInGameScreen(type) || !eng::Director::get().getRunningScene()) return;
    Common* before = runningScreen();
    bool barOpen = before && before->replyBarIsOpen();
    Common::changeScreen(type, eng::Transition::none(), true);
    if (!barOpen) return;
    // The new screen runs from a later frame on: wait for it, then open its bar.
    std::weak_ptr<eng::Node> old = eng::Director::get().getRunningScene();
    auto& scheduler = eng::Director::get().scheduler();
    scheduler.schedule(
        nullptr, {},
        [old](float) {
            auto scene = eng::Director::get().getRunningScene();
            auto was = old.lock();
            if (!scene || scene == was) return;
            if (Common* now = runningScreen()) now->openReplyBarQuietly();
            eng::Director::get().scheduler().unschedule(nullptr, kReopenKey);
        },
        kReopenKey, 0, eng::kRepeatForever, 0);
}

struct Stamp {
    uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path) {
    std::error_code ec;
    Stamp s;
    s.size = std::filesystem::file_size(path, ec);
    if (ec) return {};
    s.modified = std::filesystem::last_write_time(path, ec);
    return ec ? Stamp{} : s;
}

// The save's place moved to the nearest one the new story still holds; what the player is told.
std::string keepPlace() {
    eng::Store* store = Platform::get().store;
    if (!store) return "";
    eng::Value settings = state::getSettings();
    std::vector<state::MovedThread> moved = state::keepPlaceInStory(*store, settings);
    int posts = state::droppedTimelinePosts(*store, settings);
    if (moved.empty() && posts == 0) return "";
    store->flush();
    std::string text = "The changed story no longer holds where the save stood:";
    for (const state::MovedThread& m : moved)
        text += "\nfollower " + std::to_string(m.follower) + "'s thread goes back to its line " +
                std::to_string(m.keptLines) + " (" + counted(size_t(m.droppedLines), "line") + " dropped)";
    if (posts > 0) text += "\nthe timeline drops " + counted(size_t(posts), "post");
    eng::log("%s", text.c_str());
    return text;
}

}  // namespace

void StoryReload::setShownAs(const std::string& name) { shownAs() = name; }

std::vector<std::string> StoryReload::reload() {
    std::vector<std::string> problems = state::takeStoryFile(state::kStoryFile, shownAs());
    if (!problems.empty()) {
        for (auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
        StartupNotice::hold(refusal(problems));  // as long as the file is refused
        return problems;
    }
    eng::log("story taken again");
    StartupNotice::release();
    if (std::string moved = keepPlace(); !moved.empty()) StartupNotice::show(moved);
    std::vector<std::string> warnings = warningsOf(shownAs().empty() ? state::kStoryFile : shownAs());
    for (auto& w : warnings) std::fprintf(stderr, "%s\n", w.c_str());
    if (!warnings.empty())
        StartupNotice::show(listed("The story is taken, with " + counted(warnings.size(), "warning") + ":", warnings));
    rebuildScreen();
    return problems;
}

void StoryReload::waitUntilSound(const std::string& path, const std::vector<std::string>& problems,
                                 std::function<void()> taken) {
    StartupNotice::hold(waiting(problems));
    auto last = std::make_shared<Stamp>(stampOf(path));
    eng::Director::get().scheduler().schedule(
        nullptr, {},
        [path, last, taken](float) {
            Stamp now = stampOf(path);
            if (now == *last) return;
            *last = now;
            std::vector<std::string> problems = state::takeStoryFile(state::kStoryFile, shownAs());
            for (auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
            if (!problems.empty()) {
                StartupNotice::hold(waiting(problems));
                return;
            }
            eng::log("story taken");
            StartupNotice::release();
            eng::Director::get().scheduler().unschedule(nullptr, kWaitKey);
            taken();
        },
        kWaitKey, 1.0f, eng::kRepeatForever, 1.0f);
}

void StoryReload::watch(const std::string& path) {
    auto last = std::make_shared<Stamp>(stampOf(path));
    eng::Director::get().scheduler().schedule(
        nullptr, {},
        [path, last](float) {
            Stamp now = stampOf(path);
            if (now == *last) return;
            *last = now;
            reload();
        },
        kWatchKey, 1.0f, eng::kRepeatForever, 1.0f);
}

}  // namespace app
