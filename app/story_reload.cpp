#include "app/story_reload.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/startup_notice.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "frame/common.hpp"
#include "frame/game_manager.hpp"
#include "state/story_data.hpp"

namespace app {

namespace {

constexpr size_t kProblemsShown = 6;  // the notice holds a few; the rest go to the log
constexpr const char* kWatchKey = "story_watch";

std::string& shownAs() {
    static std::string name;
    return name;
}

std::string refusal(const std::vector<std::string>& problems) {
    std::string text = "The changed story was not taken (" + std::to_string(problems.size()) +
                       (problems.size() == 1 ? " problem" : " problems") + "); the old story plays on.";
    for (size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) text += "\n" + problems[i];
    if (problems.size() > kProblemsShown) text += "\n…";
    return text;
}

// The screen showing, built afresh from the story just taken, as a visit to it would build it;
// the navigation state stays as it is. The splash, loading, opening and ending scenes run on and
// read the new story when they hand over.
void rebuildScreen() {
    int type = GameManager::getInstance()->mScreenType;
    if (!isInGameScreen(type) || !eng::Director::get().getRunningScene()) return;
    Common::changeScreen(type, eng::Transition::none(), true);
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

}  // namespace

void StoryReload::setShownAs(const std::string& name) { shownAs() = name; }

std::vector<std::string> StoryReload::reload() {
    std::vector<std::string> problems = state::takeStoryFile(state::kStoryFile, shownAs());
    if (!problems.empty()) {
        for (auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
        StartupNotice::show(refusal(problems));
        return problems;
    }
    eng::log("story taken again");
    rebuildScreen();
    return problems;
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
