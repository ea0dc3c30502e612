// The desktop's notices against a notification server of the test's own on a private D-Bus
// session: what a notice carries, a click reaching the game, a server that never answers, and
// the window's events (covered, mapped) as the game sees them.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/window_notices.hpp"
#include "engine/application.hpp"
#include "engine/director.hpp"
#include "host/desktop_host.hpp"
#include "state/keys.hpp"
#include "support/feed_world.hpp"

namespace {

// GLib checks incoming calls against this description before handing them on: a method or argument
// signature not declared here is refused and never reaches NoticeServer::called. The types here
// must therefore agree with the format string take() unpacks.
const char* const kServerXml = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
</interface></node>)";

// A private session bus for the whole suite: the game's connection to "the session bus" is made once a process.
struct PrivateBus {
    std::string pid;
    PrivateBus() {
        FILE* p = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char line[512] = {};
        if (p && std::fgets(line, sizeof line, p)) {
            std::string address(line);
            address.erase(address.find_last_not_of('\n') + 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
            if (std::fgets(line, sizeof line, p)) pid = std::to_string(std::atoi(line));
        }
        if (p) pclose(p);
    }
    ~PrivateBus() {
        if (!pid.empty()) ::kill(std::atoi(pid.c_str()), SIGTERM);
    }
};

// Owns org.freedesktop.Notifications on its own connection and thread; records each call, and
// when told to hang takes calls without ever answering them.
class NoticeServer {
public:
    struct Notice {
        std::string appName, icon, title, body;
        std::vector<std::string> actions;
        GVariant* hints = nullptr;
        int timeout = -1;
    };
    explicit NoticeServer(bool hang) : mHang(hang) {
        mContext = g_main_context_new();
        mLoop = g_main_loop_new(mContext, FALSE);
        mThread = std::thread([this] {
            g_main_context_push_thread_default(mContext);
            start();
            g_main_loop_run(mLoop);
            g_main_context_pop_thread_default(mContext);
        });
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait_for(lock, std::chrono::seconds(10), [this] { return mOwned; });
    }
    ~NoticeServer() {
        g_main_loop_quit(mLoop);
        mThread.join();
        for (auto* i : mHeld) g_object_unref(i);
        for (auto& n : mNotices) g_variant_unref(n.hints);
        if (mBus) g_object_unref(mBus);
        g_main_loop_unref(mLoop);
        g_main_context_unref(mContext);
    }
    bool owned() const { return mOwned; }
    // Waits for the count of CloseNotification calls; the server's numbers they closed.
    std::vector<unsigned> awaitCloses(size_t count) {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mClosed.size() >= count; });
        return mClosed;
    }
    // Waits for the count of Notify calls; a copy of what came.
    std::vector<Notice> awaitNotices(size_t count) {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mNotices.size() >= count; });
        return mNotices;
    }
    // The player clicks the notice the server numbered `id`: the signal goes to the game's connection.
    void click(unsigned id) { emit("ActionInvoked", g_variant_new("(us)", id, "default")); }
    // The player dismisses it on the desktop (reason 2).
    void dismiss(unsigned id) { emit("NotificationClosed", g_variant_new("(uu)", id, 2u)); }
    // Every call in order: "notify N" (the number given), "close N".
    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }

private:
    void emit(const char* signal, GVariant* args) {
        std::string to;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            to = mCaller;
        }
        g_dbus_connection_emit_signal(mBus, to.c_str(), "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", signal, args, nullptr);
        g_dbus_connection_flush_sync(mBus, nullptr, nullptr);
    }
    void start() {
        mBus = g_dbus_connection_new_for_address_sync(
            getenv("DBUS_SESSION_BUS_ADDRESS"),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!mBus) return;
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kServerXml, nullptr);
        static const GDBusInterfaceVTable vtable = {called, nullptr, nullptr, {}};
        g_dbus_connection_register_object(mBus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, this,
                                          nullptr, nullptr);
        g_dbus_node_info_unref(info);
        GVariant* r = g_dbus_connection_call_sync(mBus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        std::lock_guard<std::mutex> lock(mMutex);
        mOwned = r != nullptr;
        if (r) g_variant_unref(r);
        mChanged.notify_all();
    }
    static void called(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                       GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
        static_cast<NoticeServer*>(self)->take(sender, method, params, invocation);
    }
    void take(const std::string& sender, const std::string& method, GVariant* params, GDBusMethodInvocation* inv) {
        std::lock_guard<std::mutex> lock(mMutex);
        mCaller = sender;
        if (method == "Notify") {
            Notice n;
            const gchar *app, *icon, *title, *body;
            GVariantIter* actions;
            guint32 replaces;
            g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &title, &body, &actions, &n.hints,
                          &n.timeout);
            n.appName = app, n.icon = icon, n.title = title, n.body = body;
            const gchar* a;
            while (g_variant_iter_next(actions, "&s", &a)) n.actions.push_back(a);
            g_variant_iter_free(actions);
            mNotices.push_back(n);
            mCalls.push_back("notify " + std::to_string(mNotices.size()));
            mChanged.notify_all();
        }
        if (method == "CloseNotification") {
            guint32 id = 0;
            g_variant_get(params, "(u)", &id);
            mClosed.push_back(id);
            mCalls.push_back("close " + std::to_string(id));
            mChanged.notify_all();
        }
        if (mHang) {
            mHeld.push_back(G_OBJECT(g_object_ref(inv)));
            return;
        }
        if (method == "Notify") g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", guint32(mNotices.size())));
        else g_dbus_method_invocation_return_value(inv, nullptr);
    }

    bool mHang;
    GMainContext* mContext;
    GMainLoop* mLoop;
    GDBusConnection* mBus = nullptr;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOwned = false;
    std::string mCaller;
    std::vector<Notice> mNotices;
    std::vector<unsigned> mClosed;
    std::vector<std::string> mCalls;
    std::vector<GObject*> mHeld;
};

class DesktopNotices : public testing::Test {
protected:
    static void SetUpTestSuite() { bus = new PrivateBus; }
    static void TearDownTestSuite() { delete bus; }
    static PrivateBus* bus;
};
PrivateBus* DesktopNotices::bus = nullptr;

// Returns the value in GVariant's text form without type annotations: a boolean reads true, while
// a string keeps its single quotes, as in '/pictures/3.png'. A missing key gives "(none)", so a
// failed comparison shows what was wrong.
std::string hintText(GVariant* hints, const char* key) {
    GVariant* v = g_variant_lookup_value(hints, key, nullptr);
    if (!v) return "(none)";
    gchar* text = g_variant_print(v, FALSE);
    std::string out = text;
    g_free(text);
    g_variant_unref(v);
    return out;
}

}  // namespace

TEST_F(DesktopNotices, ANoticeCarriesTheFollowerTheGameAndAClickAndStaysUntilWithdrawn) {
    NoticeServer server(false);
    ASSERT_TRUE(server.owned()) << "no private session bus (dbus-daemon)";
    host::DesktopHost desktop;
    desktop.setNoticeLooks([](int id) { return host::NoticeLook{"蓬蓬" + std::to_string(id), "/pictures/3.png"}; });
    desktop.showLocalNotification("@ponpon_bakes 回覆了你", 0, 3);
    auto notices = server.awaitNotices(1);
    ASSERT_EQ(notices.size(), 1u);
    const auto& n = notices[0];
    EXPECT_EQ(n.title, "蓬蓬3");
    EXPECT_EQ(n.body, "@ponpon_bakes 回覆了你");
    EXPECT_EQ(n.icon, "com.example.tmitter");
    EXPECT_EQ(n.timeout, 0) << "never expires: a player who was away still finds it";
    // Actions come as a flat list of key and label pairs, so one action makes two entries.
    ASSERT_GE(n.actions.size(), 2u);
    EXPECT_EQ(n.actions[0], "default");
    EXPECT_EQ(hintText(n.hints, "resident"), "true");
    EXPECT_EQ(hintText(n.hints, "desktop-entry"), "'com.example.tmitter'");
    EXPECT_EQ(hintText(n.hints, "image-path"), "'/pictures/3.png'");
}

TEST_F(DesktopNotices, AClickReachesTheGameOnTheMainThreadWithTheFollowerNumber) {
    NoticeServer server(false);
    ASSERT_TRUE(server.owned());
    // Declared outside the block so that it outlives the desktop, whose callback writes into it.
    std::vector<int> opened;
    {
        host::DesktopHost desktop;
        host::Host::Callbacks callbacks;
        callbacks.noticeOpened = [&](int id) { opened.push_back(id); };
        desktop.setCallbacks(callbacks);
        desktop.showLocalNotification("a", 0, 2);
        desktop.showLocalNotification("b", 0, 5);
        ASSERT_EQ(server.awaitNotices(2).size(), 2u);
        // The server's second notice is follower 5's. The game learns the server's number from the
        // answer to its call, which may still be on its way: the player clicks again until it lands.
        for (int i = 0; i < 500 && opened.empty(); ++i) {
            // A click every 20 rounds of 10 ms is one about every 200 ms, at most 25 in the 500
            // rounds. The drain below runs the game's queued work on this thread.
            if (i % 20 == 0) server.click(2);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            eng::Director::get().mainQueue().drain();
        }
    }
    ASSERT_FALSE(opened.empty());
    // Several clicks may land before one drain, so opened can hold 5 more than once; the check
    // compares the count of fives with the size instead of expecting a single entry.
    EXPECT_EQ(std::count(opened.begin(), opened.end(), 5), long(opened.size())) << "only follower 5's thread";
}

// A notice of the same number replaces the one before, which is withdrawn first; one the player
// dismissed on the desktop is forgotten, and never withdrawn again (the server may reuse its number).
TEST_F(DesktopNotices, AReplacedNoticeIsWithdrawnFirstAndADismissedOneForgotten) {
    NoticeServer server(false);
    ASSERT_TRUE(server.owned());
    std::vector<int> opened;
    {
        host::DesktopHost desktop;
        host::Host::Callbacks callbacks;
        callbacks.noticeOpened = [&](int id) { opened.push_back(id); };
        desktop.setCallbacks(callbacks);
        desktop.showLocalNotification("a", 0, 1);
        ASSERT_EQ(server.awaitNotices(1).size(), 1u);
        desktop.showLocalNotification("a again", 0, 1);
        desktop.showLocalNotification("b", 0, 2);
        ASSERT_EQ(server.awaitNotices(3).size(), 3u);
        EXPECT_EQ(server.calls(), (std::vector<std::string>{"notify 1", "close 1", "notify 2", "notify 3"}));
        server.dismiss(2);
        // Signals come in order: once the click on notice 3 has reached the game, so has the dismissal.
        for (int i = 0; i < 500 && opened.empty(); ++i) {
            if (i % 20 == 0) server.click(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            eng::Director::get().mainQueue().drain();
        }
        ASSERT_EQ(opened, std::vector<int>{2});
        desktop.cancelLocalNotification(1);
        desktop.cancelLocalNotification(2);
        ASSERT_EQ(server.awaitCloses(2).size(), 2u);
    }
    EXPECT_EQ(server.calls(), (std::vector<std::string>{"notify 1", "close 1", "notify 2", "notify 3", "close 3"}));
}

// A game that ends takes its notices from the desktop: a click on one would lead nowhere. One
// withdrawn before the end is not withdrawn twice, and one not yet due never shows.
TEST_F(DesktopNotices, TheGameTakesItsNoticesWithItWhenItEnds) {
    NoticeServer server(false);
    ASSERT_TRUE(server.owned());
    {
        host::DesktopHost desktop;
        desktop.showLocalNotification("a", 0, 1);
        desktop.showLocalNotification("b", 0, 2);
        desktop.showLocalNotification("c", 0, 3);
        ASSERT_EQ(server.awaitNotices(3).size(), 3u);
        desktop.cancelLocalNotification(2);
        ASSERT_EQ(server.awaitCloses(1).size(), 1u);
        desktop.showLocalNotification("later", 3600, 4);
    }
    auto closed = server.awaitCloses(3);
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(server.awaitNotices(0).size(), 3u) << "the notice not yet due was shown";
}

// The window's own loop, minimised: the game stands still, yet a click on a notice reaches it in
// the same moment, without the player restoring the window first.
TEST_F(DesktopNotices, AClickWhileTheWindowIsMinimisedReachesTheGameThroughItsOwnLoop) {
    NoticeServer server(false);
    ASSERT_TRUE(server.owned());
    eng::Application app;
    eng::AppConfig config;
    config.headless = true;  // the same loop and window events, with no sound device opened
    std::string error;
    ASSERT_TRUE(app.init(config, &error)) << error;
    app.onBackground = [] { eng::Director::get().stopAnimation(); };
    app.onForeground = [] { eng::Director::get().startAnimation(); };
    std::vector<int> opened;
    bool openedInBackground = false;
    {
        host::DesktopHost desktop;
        host::Host::Callbacks callbacks;
        callbacks.noticeOpened = [&](int id) {
            opened.push_back(id);
            openedInBackground = eng::Director::get().isAnimationStopped();
            app.raiseWindow();
            app.quit();
        };
        desktop.setCallbacks(callbacks);
        desktop.showLocalNotification("a", 0, 4);
        ASSERT_EQ(server.awaitNotices(1).size(), 1u);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (auto id : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = Uint8(id);
            SDL_PushEvent(&e);
        }
        int frames = 0;
        app.run([&](float) {
            ++frames;
            // The server's answer naming the notice may still be on its way: the player clicks again.
            if (eng::Director::get().isAnimationStopped()) server.click(1);
            if (frames > 20) app.quit();
        });
    }
    ASSERT_FALSE(opened.empty()) << "the click never reached the game while minimised";
    EXPECT_EQ(opened[0], 4);
    EXPECT_TRUE(openedInBackground) << "handled only once the window came back";
}

TEST_F(DesktopNotices, AServerThatNeverAnswersDoesNotHoldTheClose) {
    NoticeServer server(true);
    ASSERT_TRUE(server.owned());
    auto start = std::chrono::steady_clock::now();
    {
        host::DesktopHost desktop;
        desktop.showLocalNotification("a", 0, 1);
        ASSERT_EQ(server.awaitNotices(1).size(), 1u);
        desktop.cancelLocalNotification(1);
        // Taken again as the last step of the block, so the measured time is the desktop's
        // destruction and not the waiting before it.
        start = std::chrono::steady_clock::now();
    }
    // D-Bus alone would wait 25 s for each blocked call.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// ---- The window's events as the game sees them (the offscreen window, events pushed as SDL's)

namespace {

struct WindowRun {
    int backgrounds = 0, foregrounds = 0;
    std::vector<bool> fronts;
    void play(const std::vector<SDL_WindowEventID>& events) {
        eng::Application app;
        eng::AppConfig config;
        config.headless = true;  // the same window events, with no sound device opened
        std::string error;
        ASSERT_TRUE(app.init(config, &error)) << error;
        app.onBackground = [this] { ++backgrounds; };
        app.onForeground = [this] { ++foregrounds; };
        app.onFront = [this](bool inFront) { fronts.push_back(inFront); };
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (auto id : events) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = Uint8(id);
            SDL_PushEvent(&e);
        }
        int frames = 0;
        app.run([&](float) { if (++frames == 3) app.quit(); }, [] { return true; });
    }
};

}  // namespace

TEST(WindowEvents, MappingIsNotLeavingTheScreenAndACoveredWindowStaysInTheForeground) {
    struct Row {
        const char* what;
        std::vector<SDL_WindowEventID> events;
        int backgrounds, foregrounds;
        std::vector<bool> fronts;
    } rows[] = {
        {"mapped: hidden, then shown and drawn", {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_EXPOSED}, 0, 0, {}},
        {"covered by another window", {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_FOCUS_LOST}, 0, 0, {false}},
        {"covered, then back in front", {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
         0, 0, {false, true}},
        {"minimised", {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}, 1, 0, {false}},
    };
    // A fresh run for each row keeps counts from carrying over. Losing focus gives onFront(false)
    // without a background; in the last row it is the minimising that adds the one background.
    for (auto& row : rows) {
        WindowRun run;
        run.play(row.events);
        EXPECT_EQ(run.backgrounds, row.backgrounds) << row.what;
        EXPECT_EQ(run.foregrounds, row.foregrounds) << row.what;
        EXPECT_EQ(run.fronts, row.fronts) << row.what;
    }
}

// Escape and a phone's back key are the player's back, unless a text box takes the key (Escape
// then puts the box's text back); a held key's repeats are not more backs.
TEST(WindowEvents, EscapeAndTheBackKeyAreThePlayersBackUnlessABoxTakesThem) {
    struct Row {
        const char* what;
        SDL_Keycode key;
        bool repeat, boxFocused;
        int backs;
    } rows[] = {
        {"escape", SDLK_ESCAPE, false, false, 1},
        {"the back key", SDLK_AC_BACK, false, false, 1},
        {"escape held", SDLK_ESCAPE, true, false, 0},
        {"escape into a box", SDLK_ESCAPE, false, true, 0},
        {"another key", SDLK_a, false, false, 0},
    };
    for (auto& row : rows) {
        eng::Application app;
        std::string error;
        ASSERT_TRUE(app.init(eng::AppConfig{}, &error)) << error;
        int backs = 0;
        app.onBack = [&] { ++backs; };
        app.onTextEvent = [&](const SDL_Event&) { return row.boxFocused; };
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = row.key;
        e.key.repeat = row.repeat ? 1 : 0;
        SDL_PushEvent(&e);
        int frames = 0;
        app.run([&](float) { if (++frames == 3) app.quit(); }, [] { return true; });
        EXPECT_EQ(backs, row.backs) << row.what;
    }
}

// A window that is not in front announces the answers as the game away would, and withdraws them
// when it comes back; the game itself never went to the background.
class CoveredWindow : public tmtest::FeedWorld {};

TEST_F(CoveredWindow, AnnouncesTheWaitingAnswersAsTheGameAwayWouldWithoutLeavingTheForeground) {
    pick(1, 3);
    app::windowInFront(false);
    EXPECT_EQ(host.callTexts(), std::vector<std::string>{R"(showLocalNotification("@follower_1 answered you", 2, 1))"});
    EXPECT_FALSE(get(state::keys::didEnterBackground));
    EXPECT_EQ(get(state::keys::backgroundTime), 0);
    // Forgets the announcement, so the next comparison sees just the calls made on coming back.
    host.clear();
    app::windowInFront(true);
    std::vector<std::string> cancels;
    // Coming back cancels followers 1 to 7 in order, including those for whom nothing was
    // announced.
    for (int f = 1; f <= 7; ++f) cancels.push_back("cancelLocalNotification(" + std::to_string(f) + ")");
    EXPECT_EQ(host.callTexts(), cancels);
}
