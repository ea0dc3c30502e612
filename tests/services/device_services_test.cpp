// The device services: the wrappers over the host, the desktop host's share, analytics and
// address opening, and the host's calls back into the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/clipboard.hpp"
#include "engine/clock.hpp"
#include "engine/label.hpp"
#include "engine/notification_center.hpp"
#include "host/desktop_host.hpp"
#include "services/app_share.hpp"
#include "services/common_native.hpp"
#include "services/google_analytics.hpp"
#include "services/host_callbacks.hpp"
#include "services/open_url.hpp"
#include "state/node_tags.hpp"
#include "support/dialog_world.hpp"

namespace fs = std::filesystem;

namespace {

// A folder of the test's own, removed with it.
struct TempDir {
    fs::path path;
    TempDir() {
        // The process id keeps parallel test programs apart and the counter keeps folders within
        // one program apart, as in tm-device-812-0 and tm-device-812-1.
        static int counter = 0;
        path = fs::path(testing::TempDir()) /
               ("tm-device-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // A folder left over from an earlier process with the same id would otherwise bring old
        // files into the test.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A desktop host whose notices, clipboard and program launches go nowhere but into the test.
struct StubbedDesktop {
    host::DesktopHost host{[](int, const std::string&) {}, [](int) {}};
    std::vector<std::vector<std::string>> launched;
    std::vector<std::string> copied;
    // What the clipboard stub answers; the text is recorded in either case.
    bool clipboardWorks = true;

    StubbedDesktop() {
        // Both stubs hold a pointer to this object, so it must stay where it was built. Answering
        // true makes each launch look started.
        host.setLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
        host.setClipboard([this](const std::string& text) {
            copied.push_back(text);
            return clipboardWorks;
        });
    }
};

// Every log line while the object lives.
struct LogLines {
    std::vector<std::string> lines;
    LogLines() {
        eng::setLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    // The sink points into this object and has to be taken away before the lines are destroyed.
    ~LogLines() { eng::setLogSink(nullptr); }
    bool has(const std::string& part) const { return !matching({part}).empty(); }
    // Keeps the order of the log, not of the parts, and takes a line once even when several parts
    // occur in it.
    std::vector<std::string> matching(const std::vector<std::string>& parts) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            for (const auto& p : parts)
                if (l.find(p) != std::string::npos) {
                    out.push_back(l);
                    break;
                }
        return out;
    }
};

// A file that cannot be opened gives an empty list, so the caller's comparison fails.
std::vector<std::string> fileLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace

// ---- the wrappers

TEST(DeviceServices, TheWrappersPassTheirCallsToTheHost) {
    host::RecordingHost h;
    // Any value but 0 will do, since 0 is the answer without a host.
    h.apiLevel = 30;
    Platform::get() = Platform{nullptr, nullptr, &h};
    // An empty list means the host was not called: that is expected for the share targets 3 and
    // -1, just outside 0 to 2, and for a null address. The event's value 7 does not show in the
    // recorded call.
    const struct {
        std::function<void()> call;
        std::vector<std::string> recorded;
    } rows[] = {
        {[] { ext::AppShare::showShareDialog("Playing", 0, "shareimg.jpg"); },
         {R"(showShareDialog("Playing", "twitter.android", "shareimg.jpg"))"}},
        {[] { ext::AppShare::showShareDialog("Playing", 1, "shareimg.jpg"); },
         {R"(showShareDialog("Playing", "facebook.katana", "shareimg.jpg"))"}},
        {[] { ext::AppShare::showShareDialog("Playing", 2, "shareimg.jpg"); },
         {R"(showShareDialog("Playing", "line.android", "shareimg.jpg"))"}},
        {[] { ext::AppShare::showShareDialog("Playing", 3, "shareimg.jpg"); }, {}},
        {[] { ext::AppShare::showShareDialog("Playing", -1, "shareimg.jpg"); }, {}},
        {[] { ext::GoogleAnalytics::trackEvent("ユーザ情報", "プレイ状況", "トゥルーエンド", 7); },
         {R"(trackEvent("ユーザ情報", "プレイ状況", "トゥルーエンド"))"}},
        {[] { EXPECT_EQ(CommonNative::getApiLevel(), 30); }, {"getApiLevel()"}},
        {[] { OpenUrl::show("https://example.com/game"); }, {R"(showOpenUrl("https://example.com/game"))"}},
        {[] { OpenUrl::show(nullptr); }, {}},
        // Whatever the host, a link that is not http or https never reaches it.
        {[] { OpenUrl::show("javascript:alert(1)"); }, {}},
        {[] { OpenUrl::show("file:///etc/passwd"); }, {}},
        {[] { OpenUrl::show("intent://scan#Intent;end"); }, {}},
    };
    eng::setLogQuiet(true);
    for (const auto& row : rows) {
        // Without this a row would also be compared with the calls of the rows before it.
        h.clear();
        row.call();
        EXPECT_EQ(h.callTexts(), row.recorded);
    }
    // The recording host is local to this test, so the shared pointer to it must go before the
    // test ends.
    Platform::get() = Platform{};
    EXPECT_EQ(CommonNative::getApiLevel(), 0) << "no host: the API level is unknown";
    OpenUrl::show("https://example.com/game");  // no host: nothing happens, nothing breaks
    eng::setLogQuiet(false);
}

// The game's own addresses: the store page of the story's package, and the official account from
// the setting "official_account_url" (services.conf, over it the environment), else the default.
TEST(DeviceServices, TheStorePageAndTheOfficialAccountGoThroughTheOpenAddressCall) {
    TempDir config;
    fs::create_directories(config.path / "tmitter");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string savedConfig = oldConfig ? oldConfig : "";
    // Points the settings at the empty folder, so a services.conf of whoever runs the tests has no
    // say.
    setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
    host::RecordingHost h;
    Platform::get() = Platform{nullptr, nullptr, &h};
    const std::string official = R"(showOpenUrl("https://example.com/tmitter/official"))";
    // An unset variable lets the file decide, but one set to the empty string still wins over the
    // file, and an empty setting then leads to the default address. That is why the fourth row
    // expects the default although its file names another.
    const struct {
        const char* file;  // services.conf, null for none
        const char* env;   // TMITTER_OFFICIAL_ACCOUNT_URL, null for unset
        std::function<void()> call;
        std::string recorded;
    } rows[] = {
        {nullptr, nullptr, [] { OpenUrl::showOfficialAccount(); }, official},
        {"official_account_url = https://social.example/tmitter\n", nullptr, [] { OpenUrl::showOfficialAccount(); },
         R"(showOpenUrl("https://social.example/tmitter"))"},
        {"official_account_url=https://social.example/tmitter\n", "https://other.example/t", [] { OpenUrl::showOfficialAccount(); },
         R"(showOpenUrl("https://other.example/t"))"},
        {"official_account_url=https://social.example/tmitter\n", "", [] { OpenUrl::showOfficialAccount(); }, official},
        {nullptr, nullptr, [] { OpenUrl::showStorePage("com.example.tmitter"); },
         R"(showOpenUrl("https://play.google.com/store/apps/details?id=com.example.tmitter"))"},
        {nullptr, nullptr, [] { OpenUrl::showStorePage("a b&c=d"); },
         R"(showOpenUrl("https://play.google.com/store/apps/details?id=a%20b%26c%3Dd"))"},
    };
    for (const auto& row : rows) {
        fs::remove(config.path / "tmitter/services.conf");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the call reads it.
        if (row.file) std::ofstream(config.path / "tmitter/services.conf") << row.file;
        if (row.env) setenv("TMITTER_OFFICIAL_ACCOUNT_URL", row.env, 1);
        else unsetenv("TMITTER_OFFICIAL_ACCOUNT_URL");
        h.clear();
        row.call();
        EXPECT_EQ(h.callTexts(), std::vector<std::string>{row.recorded}) << (row.file ? row.file : "") << (row.env ? row.env : "");
    }
    unsetenv("TMITTER_OFFICIAL_ACCOUNT_URL");
    // Unset and empty mean different things, so a variable that was not there is removed rather
    // than set to nothing.
    if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    Platform::get() = Platform{};
}

// ---- the desktop host

TEST(DesktopHost, OpensHttpAndHttpsAddressesOnlyAndLogsTheRest) {
    // The scheme may be in capitals, but "://" and a host name must follow it, and blanks, line
    // breaks and zero bytes are refused anywhere. The last row gives its length as 21, twenty
    // characters and the zero byte, because a plain literal would end before that byte.
    const struct {
        std::string url;
        bool opened;
    } rows[] = {
        {"https://example.com/tmitter/official", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c#d", true},
        {"https://example.com/?q=a;b|c&$(touch${IFS}x)`id`", true},  // one argument, no shell to read it
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/file", false},
        {"mailto:player@example.com", false},
        {"intent://scan/#Intent;end", false},
        {"httpx://example.com", false},
        {"https//example.com", false},
        {"https:example.com", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"", false},
        {" https://example.com", false},
        {"-https://example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n--help", false},
        {std::string("https://example.com/\0x", 21), false},
    };
    StubbedDesktop d;
    // Quiet does not keep lines from the sink, which the refusal check below depends on.
    eng::setLogQuiet(true);
    for (const auto& row : rows) {
        d.launched.clear();
        // Made anew for each row, so a refusal logged for one address cannot count for the next.
        LogLines log;
        d.host.showOpenUrl(row.url);
        if (row.opened) {
            // The whole argument list is compared: the program, then the address unchanged, and
            // nothing more.
            EXPECT_EQ(d.launched, (std::vector<std::vector<std::string>>{{"xdg-open", row.url}})) << row.url;
        } else {
            EXPECT_TRUE(d.launched.empty()) << row.url;
            EXPECT_TRUE(log.has("refused to open")) << row.url;
        }
    }
    eng::setLogQuiet(false);
}

TEST(DesktopHost, TheStorePageIsTheStoresWebPageOfThePackage) {
    StubbedDesktop d;
    d.host.showStorePage("com.example.tmitter");
    // Escaping the blank, the ampersand and the equals sign keeps the odd name inside the id
    // parameter instead of starting another one.
    d.host.showStorePage("a b&c=d");
    EXPECT_EQ(d.launched, (std::vector<std::vector<std::string>>{
                              {"xdg-open", "https://play.google.com/store/apps/details?id=com.example.tmitter"},
                              {"xdg-open", "https://play.google.com/store/apps/details?id=a%20b%26c%3Dd"}}));
}

// The real launcher, with an opener of the test's own first on the PATH: it writes down the
// arguments it was started with, one a line.
TEST(DesktopHost, TheBrowserOpenerGetsTheAddressAsOneArgument) {
    TempDir dir;
    fs::path opener = dir.path / "xdg-open", out = dir.path / "args", done = dir.path / "done";
    // The arguments go to a side file that is moved into place before "done" is created, so once
    // "done" exists the list is complete. A path streams itself in quotes, which keeps it one word
    // for the shell.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                             "mv \"$0.args\" " << out << "\ntouch " << done << "\n";
    fs::permissions(opener, fs::perms::owner_all);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder goes in front of the old PATH, so this opener is found before an installed one.
    setenv("PATH", (dir.path.string() + ":" + oldPath).c_str(), 1);
    // A shell reading this would run touch. The address may hold no blank, so ${IFS} stands where
    // the shell would put one.
    const std::string url = "https://example.com/?a=1&b=$(touch${IFS}pwned);c=`touch${IFS}pwned2`'\"";
    {
        host::DesktopHost h([](int, const std::string&) {}, [](int) {});
        h.showOpenUrl(url);
        // At most 3000 waits of 10 ms, about 30 seconds. The opener may still be running when the
        // call returns, and PATH is put back only after this.
        for (int i = 0; i < 3000 && !fs::exists(done); ++i) usleep(10000);  // waits; does not judge how long
    }
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(fileLines(out), std::vector<std::string>{url});
    // The names are relative because a shell started from here would create them in the current
    // folder.
    EXPECT_FALSE(fs::exists("pwned") || fs::exists("pwned2")) << "no shell read the address";
}

TEST(DesktopHost, AppendsOneJsonLinePerAnalyticsEventToTheDataFolder) {
    TempDir dir;
    fs::path file = dir.path / "analytics.jsonl";
    // A line already in the file shows whether events are appended or the file is started over.
    std::ofstream(file) << R"({"time":1,"category":"earlier","action":"","label":""})" << '\n';
    // A simulated clock makes the times exact: the first event carries 1767225600, and the second,
    // 5 seconds later, 1767225605.
    eng::Clock::get().useSimulated(1767225600);
    StubbedDesktop d;
    d.host.setDataDir(dir.path.string());
    d.host.trackEvent("ユーザ情報", "プレイ状況", "トゥルーエンド");
    eng::Clock::get().away(5);
    // The quote and the line break have to be escaped, or this event would not stay on one line of
    // valid JSON.
    d.host.trackEvent("say \"hi\"", "two\nlines", "\xff");

    auto lines = fileLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"time":1,"category":"earlier","action":"","label":""})") << "earlier events stay";
    EXPECT_EQ(lines[1], R"({"time":1767225600,"category":"ユーザ情報","action":"プレイ状況","label":"トゥルーエンド"})");
    // Parsed rather than compared as text, which also proves the escaped line is readable JSON.
    auto event = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(event["time"], 1767225605);
    EXPECT_EQ(event["category"], "say \"hi\"");
    EXPECT_EQ(event["action"], "two\nlines");
    EXPECT_EQ(event["label"], "\xEF\xBF\xBD") << "a byte that is no UTF-8 is replaced, the event kept";
    EXPECT_EQ(d.host.callTexts().size(), 2u) << "the desktop host records its calls too";
}

TEST(DesktopHost, AnswersApiLevelZero) {
    StubbedDesktop d;
    // The same answer the wrapper gives when there is no host at all.
    EXPECT_EQ(d.host.getApiLevel(), 0);
}

// ---- the host's calls into the game

class ShareTest : public tmtest::DialogWorld {};

TEST_F(ShareTest, SharingCopiesTheTextAndTheScreenSaysSo) {
    StubbedDesktop d;
    // Ties the end of a share to the game, which is what the log lines and the note on the screen
    // are checked for.
    HostCallbacks::connect(d.host);
    Platform::get().host = &d.host;
    LogLines log;
    open(kScreenTimeline).createHeader();
    tap("btnShare");
    EXPECT_EQ(d.copied, std::vector<std::string>{"Playing Tmitter"});
    // Other log lines are filtered out; these two must come once each and in this order.
    EXPECT_EQ(log.matching({"シェアポップアップ", "share callback"}),
              (std::vector<std::string>{"シェアポップアップ閉じてアプリ画面に戻ってきた", "share callback"}));

    auto toast = screen->getChildByTag(tags::kToast);
    ASSERT_TRUE(toast) << "no note on the screen";
    auto label = std::dynamic_pointer_cast<eng::Label>(toast->getChildren().at(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "已複製到剪貼簿");

    // From here the stub reports failure, so the second share has to show the other text.
    d.clipboardWorks = false;
    tap("btnShare");
    ASSERT_TRUE(screen->getChildByTag(tags::kToast));
    EXPECT_EQ(std::dynamic_pointer_cast<eng::Label>(screen->getChildByTag(tags::kToast)->getChildren().at(0))->getString(),
              "無法複製到剪貼簿")
        << "the new note replaces the one showing";
    // 180 frames, three seconds at sixty a second.
    frames(60 * 3);
    EXPECT_FALSE(screen->getChildByTag(tags::kToast)) << "the note goes by itself";
}

TEST_F(ShareTest, TheDesktopsClipboardHoldsTheSharedText) {
    // No clipboard stub and no callbacks here: the text has to arrive in the engine's own
    // clipboard.
    host::DesktopHost desk([](int, const std::string&) {}, [](int) {});
    Platform::get().host = &desk;
    open(kScreenTimeline).createHeader();
    tap("btnShare");
    EXPECT_EQ(eng::getClipboardText(), "Playing Tmitter");
    // The emoji takes four bytes in UTF-8, so the round trip covers more than the shorter
    // characters.
    ASSERT_TRUE(eng::setClipboardText("炎上😀"));
    EXPECT_EQ(eng::getClipboardText(), "炎上😀");
}

TEST(HostCallbacks, TheVideoCallsPostTheirNotices) {
    // Serves only as the key under which both observers are registered and later removed.
    auto owner = std::make_shared<int>(0);
    std::vector<std::string> posted;
    auto& nc = eng::NotificationCenter::get();
    for (const char* name : {"movie_show", "close_rectangle"})
        nc.addObserver(owner, name, [&posted](const std::string& n, void*) { posted.push_back(n); });
    host::RecordingHost h;
    HostCallbacks::connect(h);
    LogLines log;
    // Called directly, as a host would when a video or a rectangle closes.
    h.callbacks().videoClosed();
    h.callbacks().rectangleClosed();
    EXPECT_EQ(posted, (std::vector<std::string>{"movie_show", "close_rectangle"}));
    // Two calls but one line: just one of the two callbacks logs.
    EXPECT_EQ(log.lines, std::vector<std::string>{"android movie callback"});
    // The observers hold a reference to the local list and must not outlive it.
    nc.removeAllObservers(owner);
}
