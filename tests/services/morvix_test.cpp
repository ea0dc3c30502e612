// The ad-configuration client against a real HTTP service on the loopback: every status the
// service answers, unreadable and misshapen answers, a service too slow or too talkative, and a
// game that shuts down while it asks. The credentials never reach the log.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "app/app_main.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "frame/game_manager.hpp"
#include "host/recording_host.hpp"
#include "services/morvix.hpp"
#include "services/platform.hpp"
#include "services/service_settings.hpp"
#include "state/keys.hpp"
#include "support/temp_store.hpp"

namespace {

constexpr size_t kCap = 4096;
const std::string kSecret = "c2VjcmV0S2V5MTIzNDU2";  // 20 characters of base64

// ---- the service

// Two video entries under type "5" (the rewarded video) and one banner entry under type "1".
const std::string kConfigured =
    R"({"status":%d,"1":[{"ad_network_id":"4","frequency":"100"}],)"
    R"("5":[{"ad_network_id":"1","frequency":"30"},{"ad_network_id":"2","frequency":"50"}],)"
    R"("release_status":"3","is_ios_release":true})";

std::string configured(int status) {
    std::string body = kConfigured;
    return body.replace(body.find("%d"), 2, std::to_string(status));
}

struct Reply {
    int httpCode;
    std::string body;
};

// A type "5" entry, then `tail` in the same object.
std::string withEntry(const std::string& tail) {
    return R"({"status":200,"5":[{"ad_network_id":"1","frequency":"30"}],)" + tail + "}";
}
std::string arrays(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }
std::string objects(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"a":)";
    return text + "1" + std::string(levels, '}');
}

// Nested as deep as an answer may be (the outer object is the first level) and one level more;
// the "deep" one is what a stack cannot take one frame per level.
std::map<std::string, Reply> nestedReplies() {
    const int below = Morvix::kMaxDepth - 1;
    return {
        {"deep", {200, withEntry(R"("x":)" + arrays(80000))}},
        {"atlimit", {200, withEntry(R"("x":)" + arrays(below))}},
        {"overlimit", {200, withEntry(R"("x":)" + objects(below + 1))}},
        // Brackets inside texts are no nesting, an escaped quote does not end a text, an escaped
        // backslash before the quote does.
        {"bracketsintext", {200, withEntry(R"("x":"\")" + std::string(80000, '[') + R"(")")}},
        {"textthenoverlimit", {200, withEntry(R"("s":"a\","x":)" + arrays(below + 1))}},
    };
}

std::map<std::string, Reply> replies() {
    return {
        {"s200", {200, configured(200)}},
        {"s201", {200, configured(201)}},
        {"s401", {200, configured(401)}},
        {"s402", {200, configured(402)}},
        {"s403", {200, configured(403)}},
        {"s404", {200, configured(404)}},
        {"s405", {200, configured(405)}},
        {"s500", {200, configured(500)}},
        {"http503", {503, configured(201)}},  // only the document's status counts
        {"badjson", {200, R"({"status":200,"5":[)"}},
        {"array", {200, "[" + configured(200) + "]"}},
        {"nostatus", {200, R"({"5":[{"ad_network_id":"1","frequency":"30"}]})"}},
        {"nullstatus", {200, R"({"status":null,"5":[{"ad_network_id":"1","frequency":"30"}]})"}},
        // Numbers where texts belong, an entry that is no object: each such field reads as 0.
        {"shape", {200, R"({"status":200,"1":"none","5":[{"ad_network_id":1,"frequency":"20"},"junk"]})"}},
        // Padding a reader without a cap would take in, then a document that would apply.
        {"big", {200, std::string(kCap * 8, ' ') + configured(200)}},
    };
}

// The service writes back the credentials it was sent, properly quoted, after `pad` characters
// of another text.
std::string echoed(const std::string& authorization, size_t pad) {
    return nlohmann::json{{"a", std::string(pad, 'x')}, {"echo", authorization}, {"status", 200}}.dump();
}

class Service {
public:
    Service() {
        mServer.Get(R"(/(\w+)/morvix/Applications/getInfo)", [this](const httplib::Request& q, httplib::Response& r) {
            answer(q.matches[1], q, r);
        });
        mPort = mServer.bind_to_any_port("127.0.0.1");
        mThread = std::thread([this] { mServer.listen_after_bind(); });
        for (int i = 0; i < 500 && !mServer.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~Service() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mReleased = true;
        }
        mRelease.notify_all();
        mServer.stop();
        mThread.join();
    }

    std::string base(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(mPort) + "/" + name; }
    int hits() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHits;
    }
    httplib::Request last() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLast;
    }

private:
    void answer(const std::string& name, const httplib::Request& q, httplib::Response& r) {
        std::unique_lock<std::mutex> lock(mMutex);
        ++mHits;
        mLast = q;
        if (name == "slow") mRelease.wait_for(lock, std::chrono::seconds(10), [this] { return mReleased; });
        if (name == "slow" || name == "echo") {
            r.set_content(R"({"status":200,"echo":")" + q.get_header_value("Authorization") + "\"}", "application/json");
        } else if (name == "chunked") {
            // No length announced: only the reader's own count can stop it.
            r.set_chunked_content_provider("application/json", [](size_t sent, httplib::DataSink& sink) {
                std::string part = sent < kCap * 8 ? std::string(1024, ' ') : configured(200);
                bool written = sink.write(part.data(), part.size());
                if (sent >= kCap * 8) sink.done();
                return written;
            });
        } else if (name.rfind("pad", 0) == 0) {
            r.set_content(echoed(q.get_header_value("Authorization"), std::stoul(name.substr(3))), "application/json");
        } else if (auto it = mReplies.find(name); it != mReplies.end()) {
            r.status = it->second.httpCode;
            r.set_content(it->second.body, "application/json");
        } else {
            r.status = 404;
        }
    }

    httplib::Server mServer;
    std::thread mThread;
    int mPort = 0;
    std::map<std::string, Reply> mReplies = [] {
        auto all = replies();
        all.merge(nestedReplies());
        return all;
    }();
    std::mutex mMutex;
    std::condition_variable mRelease;
    bool mReleased = false;
    int mHits = 0;
    httplib::Request mLast;
};

// A loopback port that was free a moment ago and has no listener: connecting is refused.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), n);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

// ---- the game around the client

int gOutcome = 0;
int gCalls = 0;
void recordOutcome(int status) {
    gOutcome = status;
    ++gCalls;
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name) {
        if (const char* old = getenv(name)) mOld = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { mOld ? setenv(mName, mOld->c_str(), 1) : unsetenv(mName); }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

class MorvixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        eng::setLogQuiet(true);
        service = new Service();
    }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
        eng::setLogQuiet(false);
    }
    void SetUp() override {
        Morvix::reset();
        gOutcome = 0;
        gCalls = 0;
    }
    void TearDown() override {
        Morvix::reset();
        eng::Director::destroy();
    }

    static Morvix::Request request(const std::string& name, long totalMs = 3000) {
        Morvix::Request r;
        r.baseUrl = service->base(name);
        r.credentials = kSecret;
        r.uniqueId = "device 7/ä";
        r.versionNo = "1.0.3";
        r.connectTimeoutMs = 2000;
        r.totalTimeoutMs = totalMs;
        r.maxBodyBytes = kCap;
        return r;
    }
    // Frames of the game until the completion has run; bounded, so a fault fails instead of hanging.
    static bool runUntilDone() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (gCalls == 0 && std::chrono::steady_clock::now() < deadline) {
            eng::Director::get().step(1.f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 5; ++i) eng::Director::get().step(1.f / 60);  // a second completion would show
        return gCalls > 0;
    }

    static inline Service* service = nullptr;
};

// ---- every answer, before and after

struct Case {
    const char* route;
    int outcome;         // what `done` receives
    int count5;          // getAdTypeCount("5") afterwards
    int network5First;   // getAdNetwork("5", 0)
    int frequency5Last;  // getFrequency("5", 1)
    int count1;          // getAdTypeCount("1")
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.route; }

class MorvixAnswer : public MorvixTest, public ::testing::WithParamInterface<Case> {};

TEST_P(MorvixAnswer, OutcomeAndConfiguration) {
    const Case& c = GetParam();
    Morvix::loadMorvix(request(c.route, c.outcome == Morvix::kFailed ? 400 : 3000), recordOutcome);
    // Until the answer has been taken in on the main thread, every type is absent.
    EXPECT_EQ(Morvix::getAdTypeCount("5"), 0);
    EXPECT_EQ(Morvix::getAdNetwork("5", 0), Morvix::kAbsent);
    EXPECT_EQ(Morvix::getFrequency("5", 1), Morvix::kAbsent);
    EXPECT_FALSE(Morvix::isLoad);

    ASSERT_TRUE(runUntilDone());
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(gOutcome, c.outcome);
    EXPECT_TRUE(Morvix::isLoad);
    EXPECT_EQ(Morvix::getAdTypeCount("5"), c.count5);
    EXPECT_EQ(Morvix::getAdNetwork("5", 0), c.network5First);
    EXPECT_EQ(Morvix::getFrequency("5", 1), c.frequency5Last);
    EXPECT_EQ(Morvix::getAdTypeCount("1"), c.count1);
    EXPECT_EQ(Morvix::getAdNetwork("5", 2), Morvix::kAbsent);  // past the last entry
    EXPECT_EQ(Morvix::getAdTypeCount("2"), 0);                  // a type the answer did not name
}

constexpr int A = Morvix::kAbsent;
INSTANTIATE_TEST_SUITE_P(
    Answers, MorvixAnswer,
    ::testing::Values(Case{"s200", 200, 2, 1, 50, 1}, Case{"s201", 201, 2, 1, 50, 1},
                      Case{"s401", 401, 0, A, A, 0}, Case{"s402", 402, 0, A, A, 0},
                      Case{"s403", 403, 2, 1, 50, 1}, Case{"s404", 404, 0, A, A, 0},
                      Case{"s405", 405, 0, A, A, 0}, Case{"s500", 500, 0, A, A, 0},
                      Case{"http503", 201, 2, 1, 50, 1}, Case{"badjson", 600, 0, A, A, 0},
                      Case{"array", 600, 0, A, A, 0}, Case{"nostatus", 600, 0, A, A, 0},
                      Case{"nullstatus", 600, 0, A, A, 0}, Case{"shape", 200, 2, 0, 0, 0},
                      Case{"slow", 601, 0, A, A, 0}, Case{"big", 601, 0, A, A, 0},
                      Case{"chunked", 601, 0, A, A, 0}),
    [](const auto& info) { return std::string(info.param.route); });

// Nothing listens on the port.
TEST_F(MorvixTest, RefusedConnectionIsAFailedRequest) {
    Morvix::Request r = request("x");
    r.baseUrl = "http://127.0.0.1:" + std::to_string(closedPort());
    Morvix::loadMorvix(r, recordOutcome);
    ASSERT_TRUE(runUntilDone());
    EXPECT_EQ(gOutcome, Morvix::kFailed);
    EXPECT_EQ(Morvix::getAdNetwork("5", 0), Morvix::kAbsent);
}

// ---- the request itself

TEST_F(MorvixTest, AsksWithTheDeviceFactsAndTheCredentialsHeaderLine) {
    Morvix::loadMorvix(request("s200"), recordOutcome);
    ASSERT_TRUE(runUntilDone());
    httplib::Request q = service->last();
    EXPECT_EQ(q.path, "/s200/morvix/Applications/getInfo");
    EXPECT_EQ(q.get_param_value("unique_id"), "device 7/ä");
    EXPECT_EQ(q.get_param_value("platform_id"), "2");
    EXPECT_EQ(q.get_param_value("version_no"), "1.0.3");
    EXPECT_EQ(q.get_header_value("Authorization"),
              "Basic " + kSecret + " Content-Type: application/json; charset=utf-8");
    // The rest of the answer: the release status and the iOS flag.
    EXPECT_EQ(Morvix::adSetting["release_status"].asInt(), 3);
    EXPECT_TRUE(Morvix::isIosRelease);
    EXPECT_EQ(Morvix::getAdTypeCount("release_status"), 0);
}

TEST_F(MorvixTest, LaterTypesReplaceEarlierOnesAndAbsentTypesStay) {
    Morvix::loadMorvix(request("s200"), recordOutcome);
    ASSERT_TRUE(runUntilDone());
    gCalls = 0;
    Morvix::loadMorvix(request("shape"), recordOutcome);  // names "1" and "5" anew
    ASSERT_TRUE(runUntilDone());
    EXPECT_EQ(Morvix::getAdTypeCount("1"), 0);
    EXPECT_EQ(Morvix::getFrequency("5", 0), 20);
    EXPECT_EQ(Morvix::adSetting["release_status"].asInt(), 3);  // not in the second answer
    gCalls = 0;
    Morvix::loadMorvix(request("s401"), recordOutcome);  // refused: nothing changes
    ASSERT_TRUE(runUntilDone());
    EXPECT_EQ(Morvix::getFrequency("5", 0), 20);
}

TEST_F(MorvixTest, WithoutAnAddressNothingIsAskedAndNothingCompletes) {
    ScopedEnv url("TMITTER_AD_CONFIG_URL", "");  // set and empty: wins over any player file
    int before = service->hits();
    Morvix::loadMorvix(recordOutcome);
    Morvix::loadMorvix(Morvix::Request{}, recordOutcome);
    for (int i = 0; i < 30; ++i) eng::Director::get().step(1.f / 60);
    EXPECT_EQ(gCalls, 0);
    EXPECT_FALSE(Morvix::isLoad);
    EXPECT_EQ(service->hits(), before);
    EXPECT_EQ(Morvix::getAdNetwork("5", 0), Morvix::kAbsent);
}

// The director goes while the service is still thinking: the answer is never taken in, neither
// when the worker gives up by itself afterwards nor when the game abandons it.
TEST_F(MorvixTest, ShutdownWhileAskingDropsTheAnswer) {
    for (long totalMs : {300L, 10000L}) {
        int asked = service->hits();
        Morvix::loadMorvix(request("slow", totalMs), recordOutcome);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (service->hits() == asked && std::chrono::steady_clock::now() < deadline) eng::Director::get().step(1.f / 60);
        ASSERT_GT(service->hits(), asked);  // the transfer is under way
        eng::Director::destroy();
        // A new director knows nothing of it, also once the worker has timed out.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs < 1000 ? 700 : 50);
        while (std::chrono::steady_clock::now() < until) eng::Director::get().step(1.f / 60);
        Morvix::cancel();  // aborts the transfer if it still runs, and joins the worker
        for (int i = 0; i < 30; ++i) eng::Director::get().step(1.f / 60);
        EXPECT_EQ(gCalls, 0);
        EXPECT_FALSE(Morvix::isLoad);
    }
}

TEST_F(MorvixTest, CredentialsNeverReachTheLog) {
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    for (const char* route : {"echo", "badjson", "slow", "s401"}) {
        gCalls = 0;
        Morvix::loadMorvix(request(route, 400), recordOutcome);
        ASSERT_TRUE(runUntilDone()) << route;
    }
    eng::setLogSink(nullptr);
    ASSERT_FALSE(lines.empty());
    bool sawEcho = false;
    for (auto& l : lines) {
        EXPECT_EQ(l.find(kSecret), std::string::npos) << l;
        sawEcho |= l.find("Basic ***") != std::string::npos;  // the echoed header, masked
    }
    EXPECT_TRUE(sawEcho);
}

// Credentials with characters that JSON writes escaped, or that are dropped when they are sent.
TEST_F(MorvixTest, CredentialsInEveryFormNeverReachTheLog) {
    const std::string head = "c2VjcmV0", tail = "S2V5MTIzNDU2";  // no piece of either may show
    for (std::string odd : std::vector<std::string>{"\"", "\\", "\n", std::string("\x01", 1), "\t\"\\\x7f"}) {
        std::vector<std::string> lines;
        eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
        gCalls = 0;
        Morvix::Request r = request("pad0");
        r.credentials = head + odd + tail;
        Morvix::loadMorvix(r, recordOutcome);
        bool done = runUntilDone();
        eng::setLogSink(nullptr);
        ASSERT_TRUE(done);
        ASSERT_EQ(gOutcome, 200);  // the echo was read
        EXPECT_NE(service->last().get_header_value("Authorization").find(head), std::string::npos);
        bool sawEcho = false;
        for (auto& l : lines) {
            EXPECT_EQ(l.find(head), std::string::npos) << l;
            EXPECT_EQ(l.find(tail), std::string::npos) << l;
            sawEcho |= l.find("Basic ***") != std::string::npos;
        }
        EXPECT_TRUE(sawEcho);
    }
}

// However long the answer, the log shows a few hundred bytes of it, and wherever it is cut no
// piece of the credentials is left behind: after "Basic " comes the mask or the end of the line.
TEST_F(MorvixTest, TheLogShowsTheStartOfALongAnswerWithoutPiecesOfTheCredentials) {
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    for (size_t pad = 0; pad <= 1100; pad += 13) {  // steps shorter than the credentials
        gCalls = 0;
        Morvix::loadMorvix(request("pad" + std::to_string(pad)), recordOutcome);
        ASSERT_TRUE(runUntilDone()) << pad;
        EXPECT_EQ(gOutcome, 200) << pad;
    }
    eng::setLogSink(nullptr);
    int shown = 0;
    for (auto& l : lines) {
        if (l.rfind("Morvix:parse json", 0) != 0) continue;
        ++shown;
        EXPECT_LT(l.size(), 640u) << l;
        for (size_t at = l.find("Basic "); at != std::string::npos; at = l.find("Basic ", at + 1)) {
            std::string after = l.substr(at + 6, 3);
            EXPECT_TRUE(after == "***" || std::string("***").rfind(after, 0) == 0) << l;
        }
    }
    EXPECT_EQ(shown, 85);
}

// Arrays and objects nested far deeper than any real answer: reading or logging them one stack
// frame per level would bring the game down at every start. They are unreadable answers instead.
TEST_F(MorvixTest, AnswersNestedTooDeepAreUnreadable) {
    struct Row {
        const char* route;
        int outcome;
        int count5;
    } rows[] = {{"deep", Morvix::kUnreadable, 0},
                {"overlimit", Morvix::kUnreadable, 0},
                {"textthenoverlimit", Morvix::kUnreadable, 0},
                {"atlimit", 200, 1},
                {"bracketsintext", 200, 1}};
    for (const Row& row : rows) {
        Morvix::reset();
        gCalls = 0;
        Morvix::Request r = request(row.route);
        r.maxBodyBytes = Morvix::Request{}.maxBodyBytes;  // the game's own cap; "deep" is 160 KB
        Morvix::loadMorvix(r, recordOutcome);
        ASSERT_TRUE(runUntilDone()) << row.route;
        EXPECT_EQ(gOutcome, row.outcome) << row.route;
        EXPECT_EQ(Morvix::getAdTypeCount("5"), row.count5) << row.route;
        EXPECT_TRUE(Morvix::isLoad) << row.route;
    }
}

// ---- the completion at start

TEST_F(MorvixTest, StartCompletionRecordsTheHostAndMarksTheConfigurationLoaded) {
    TempStore store;
    host::RecordingHost host;
    host.apiLevel = 33;
    Platform saved = Platform::get();
    Platform::get() = Platform{&*store, nullptr, &host};
    GameManager::getInstance()->reset();
    GameManager::getInstance()->mLabelMode = 0;

    AppMain::loadMorvixCallBack(Morvix::kFailed);  // the outcome does not matter
    EXPECT_EQ(GameManager::getInstance()->mApiLevel, 33);
    EXPECT_EQ(GameManager::getInstance()->mLabelMode, 1);
    EXPECT_EQ(state::get(*store, state::keys::statusFlag), 2);
    EXPECT_TRUE(state::get(*store, state::keys::morvixLoaded));

    GameManager::getInstance()->reset();
    Platform::get() = saved;
}

// ---- the settings

TEST(ServiceSettings, FileLinesWithTheEnvironmentOnTop) {
    ScopedEnv url("TMITTER_AD_CONFIG_URL", nullptr);  // the test command sets it empty for the game
    ScopedEnv key("TMITTER_AD_CONFIG_KEY", "from-env");
    ScopedEnv timeout("TMITTER_AD_CONFIG_TIMEOUT", nullptr);
    ScopedEnv version("TMITTER_VERSION_NO", "");
    auto s = ServiceSettings::fromText(
        "# the ad service\n"
        "  ad_config_url = https://ads.example.test/  \n"
        "ad_config_key=from-file\n"
        "ad_config_timeout=2.5\n"
        "version_no=9\n"
        "not a setting\n");
    EXPECT_EQ(s.get("ad_config_url"), "https://ads.example.test/");
    EXPECT_EQ(s.get("ad_config_key"), "from-env");
    EXPECT_EQ(s.get("version_no", "x"), "");  // set to nothing in the environment
    EXPECT_EQ(s.get("unique_id", "none"), "none");
    EXPECT_EQ(s.getNumber("ad_config_timeout", 1), 2.5);
    EXPECT_EQ(s.getNumber("ad_config_url", 7), 7);

    Morvix::Request r = Morvix::requestFromSettings(s);
    EXPECT_EQ(r.totalTimeoutMs, 2500);
    EXPECT_EQ(r.connectTimeoutMs, 5000);
    EXPECT_EQ(r.url(), "https://ads.example.test/morvix/Applications/getInfo?unique_id=&platform_id=2&version_no=");
}

TEST(ServiceSettings, FileInThePlayersConfigFolder) {
    std::string dir = testing::TempDir() + "/tm-services-" + std::to_string(getpid());
    std::filesystem::create_directories(dir + "/tmitter");
    std::ofstream(dir + "/tmitter/services.conf") << "unique_id=abc\n";
    ScopedEnv config("XDG_CONFIG_HOME", dir.c_str());
    ScopedEnv id("TMITTER_UNIQUE_ID", nullptr);
    EXPECT_EQ(ServiceSettings::defaultPath(), dir + "/tmitter/services.conf");
    EXPECT_EQ(ServiceSettings::load().get("unique_id"), "abc");
    EXPECT_EQ(Morvix::getUniqueId(), "abc");
    EXPECT_EQ(ServiceSettings::environmentName("ad_config_url"), "TMITTER_AD_CONFIG_URL");
    std::filesystem::remove_all(dir);
}

}  // namespace
