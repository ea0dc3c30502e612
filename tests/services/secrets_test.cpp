// The ad-configuration service's credentials, set through the environment as a player would,
// never show up in what the game writes: its log, the analytics file, or what is printed when it
// crashes. The game runs in its window (offscreen) so that the desktop host writes analytics,
// asks a service on the loopback that sends the credentials back in its answer, saves a profile
// (two analytics events), and is then brought down by a SIGSEGV.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/child/child_process.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kSecret = "tmKEY-9f3c1e7a2b5d4f60";

// Answers every request with the credentials header it was sent, as a careless service might.
class EchoService {
public:
    EchoService() {
        mServer.Get(R"(/morvix/Applications/getInfo)", [this](const httplib::Request& q, httplib::Response& r) {
            std::string header = q.get_header_value("Authorization");
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mHeaders.push_back(header);
            }
            r.set_content(R"({"status":200,"echo":")" + header + R"(","5":[{"ad_network_id":"1","frequency":"30"}]})",
                          "application/json");
        });
        mPort = mServer.bind_to_any_port("127.0.0.1");
        mThread = std::thread([this] { mServer.listen_after_bind(); });
        for (int i = 0; i < 500 && !mServer.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~EchoService() {
        mServer.stop();
        mThread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(mPort); }
    std::vector<std::string> headers() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHeaders;
    }

private:
    httplib::Server mServer;
    int mPort = 0;
    std::thread mThread;
    std::mutex mMutex;
    std::vector<std::string> mHeaders;
};

std::string readFile(const fs::path& p) {
    std::stringstream s;
    s << std::ifstream(p, std::ios::binary).rdbuf();
    return s.str();
}

size_t lineCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

struct Crashed {
    std::string output;  // standard output and error together
    int signal = 0;
    int status = -1;
};

// The game in its window with the service's settings in its environment; once the analytics file
// holds `events` lines (or after a minute), a SIGSEGV.
Crashed playThenCrash(const fs::path& work, const std::string& service, size_t events) {
    fs::path data = work / "data", script = work / "play.tms", output = work / "output.txt";
    std::ofstream(script) << "set bool show_opening true\nset bool tutorial_end true\nset bool officel_twitter true\n"
                             "wait 9\ntap btnMypage\nwait 0.5\ntap btnProfile\nwait 0.5\ntype 0 炎上\ntap btnOk\n";
    std::vector<std::string> args = {TM_TMITTER, "--clock", "1767225600", "--seed", "3", "--story",
                                     std::string(TM_FIXTURES) + "/story/screens.plist", "--data-dir", data.string(),
                                     "--script", script.string()};
    child::Process game({args, output.string(),
                         {"SDL_VIDEODRIVER=offscreen",  // the window, never on the developer's screen
                          "SDL_VIDEO_EGL_DRIVER=none", "SDL_AUDIODRIVER=dummy", "TMITTER_AD_CONFIG_URL=" + service,
                          "TMITTER_AD_CONFIG_KEY=" + kSecret},
                         {}});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!game.ended() && lineCount(readFile(data / "analytics.jsonl")) < events &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    game.kill(SIGSEGV);
    Crashed c;
    c.status = game.wait();
    c.signal = game.signal();
    c.output = readFile(output);
    return c;
}

}  // namespace

TEST(Secrets, CredentialsStayOutOfTheLogTheAnalyticsAndACrash) {
    EchoService service;
    std::string tmpl = (fs::temp_directory_path() / "tm-secrets-XXXXXX").string();
    fs::path work = mkdtemp(tmpl.data());

    Crashed run = playThenCrash(work, service.base(), 2);
    std::string analytics = readFile(work / "data" / "analytics.jsonl");

    ASSERT_FALSE(service.headers().empty()) << "the game asked the service\n" << run.output;
    EXPECT_NE(service.headers()[0].find(kSecret), std::string::npos) << "with the credentials";
    EXPECT_EQ(lineCount(analytics), 2u) << "the profile's two events\n" << run.output;
    EXPECT_TRUE(run.signal != 0 || run.status > 0) << "the game was brought down";
#if defined(__SANITIZE_ADDRESS__)
    // Only the sanitizer prints anything at a crash: its report, stack and registers, is grepped too.
    EXPECT_NE(run.output.find("AddressSanitizer: SEGV"), std::string::npos) << run.output;
#endif
    EXPECT_NE(run.output.find("Basic ***"), std::string::npos) << "the echoed answer is logged, masked\n" << run.output;

    EXPECT_EQ(run.output.find(kSecret), std::string::npos) << run.output;
    EXPECT_EQ(analytics.find(kSecret), std::string::npos) << analytics;
    for (auto& entry : fs::recursive_directory_iterator(work / "data")) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(readFile(entry.path()).find(kSecret), std::string::npos) << entry.path();
    }
    fs::remove_all(work);
}
