// The rewarded video that takes a reply back, played like a player on the reply thread of the
// small story: the offer after a pick, the offer dialog, the house video through the kit and
// through the host, the reward once per video, the music around it, and the game held while the
// video plays; and the rules alone: which network serves, the watch step, the end of a video.
#include <gtest/gtest.h>

#include <random>

#include <nlohmann/json.hpp>

#include "engine/notification_center.hpp"
#include "engine/sqlite_store.hpp"
#include "services/ad_manager.hpp"
#include "services/host_callbacks.hpp"
#include "services/house_video.hpp"
#include "services/morvix.hpp"
#include "services/rewarded_video.hpp"
#include "services/service_settings.hpp"
#include "services/video_kit.hpp"
#include "state/node_tags.hpp"
#include "support/fixture_world.hpp"
#include "support/reply_screen.hpp"

using namespace state;

namespace {

constexpr const char* kKit = "1";
constexpr const char* kHost = "2";

// A fresh process's ads: no configuration, no kit, no setting.
void forgetAds() {
    Morvix::reset();
    Ads::VideoKit::reset();
    Ads::AdManager::useSettings(ServiceSettings::fromText(""));
}

// The configuration arrives: ad type "5" served by `network`, offered after every reply; the kit
// is initialised with it, as at start, unless told otherwise.
void configureAds(const std::string& network, bool initKit = true) {
    std::string entry = R"({"ad_network_id": ")" + network + R"(", "frequency": "100"})";
    Morvix::setJsonData(nlohmann::json::parse(R"({"status": 200, "5": [)" + entry + "," + entry + "]}"));
    if (initKit) Ads::AdManager::initVideoKit();
}

// Which network serves, and whether a video is ready: the video setting, the configuration, and
// the readiness of the kit and of the host. Row by row, `offered` is whether a video can be shown.
struct DispatchRow {
    const char* setting;  // "video_network"; "" unset
    const char* config;   // ad type "5"'s network; nullptr: no configuration
    bool kitReady, hostReady, offered;
};
const DispatchRow kDispatchRows[] = {
    {"", "0", true, true, false},     {"", "1", true, true, true},   {"", "1", false, true, false},
    {"", nullptr, true, true, true},  {"", nullptr, true, false, false}, {"", "7", false, true, true},
    {"0", "1", true, true, false},    {"host", "1", false, true, true}, {"1", nullptr, true, false, true},
};

void arrangeDispatch(const DispatchRow& r, host::RecordingHost& host) {
    forgetAds();
    Ads::AdManager::useSettings(ServiceSettings::fromText(std::string("video_network=") + r.setting));
    if (r.config) configureAds(r.config, false);
    if (r.kitReady) Ads::AdManager::initVideoKit();
    host.setVideoSource({});
    host.videoReady = r.hostReady;
    host.clear();
}

std::string dispatchTrace(const DispatchRow& r) {
    return std::string("setting \"") + r.setting + "\", network " + (r.config ? r.config : "none");
}

// The rules of the video alone: the files and a recording host, no screen.
class VideoDispatch : public tmtest::FixtureWorld {
protected:
    VideoDispatch() : FixtureWorld("mini.plist") {}
    void SetUp() override {
        FixtureWorld::SetUp();
        forgetAds();
    }
    void TearDown() override {
        forgetAds();
        FixtureWorld::TearDown();
    }
};

class RewardedVideo : public tmtest::ReplyScreenTest {
protected:
    void SetUp() override {
        ReplyScreenTest::SetUp();
        eng::FileUtils::get().setOverride("settings.plist", std::string(TM_FIXTURES) + "/story/mini.plist");
        forget();
        host.setVideoSource(HouseVideo::hostSource());
        HostCallbacks::connect(host);
    }
    void TearDown() override {
        forget();
        ReplyScreenTest::TearDown();
    }
    static void forget() { forgetAds(); }
    static void configure(const std::string& network, bool initKit = true) { configureAds(network, initKit); }

    // Follower 1's thread, released, with its header; its lines given as (class, branch, index).
    void openThread(const std::vector<std::array<int, 3>>& lines = {}) {
        set(*store, keys::followerRelease(1), true);
        open(kScreenReply, 1);
        screen->createHeader();
        writeThread(1, lines);
        screen->createReplyBar(0, choiceSet(1, 0));
    }

    // A pick, the offer in the header, and a tap on it: the offer dialog is up.
    void pickAndTapTheOffer() {
        choose(0);
        seconds(2.2);  // the fire effect, then the offer
        ASSERT_TRUE(offerButton()->isEnabled()) << "the header offers the video";
        seconds(0.7);
        tap(offerButton());
        ASSERT_EQ(dialogs(), std::vector<std::string>{"res/DialogMovie2.csb"});
    }

    std::shared_ptr<eng::Button> offerButton() {
        return std::dynamic_pointer_cast<eng::Button>(eng::findNodeByPath(screen->mHeader, "btnMovie"));
    }
    static eng::NodePtr player() { return eng::Director::get().getRunningScene()->getChildByName("HouseVideo"); }
    static eng::NodePtr closeButton() { return eng::findNodeByPath(player(), "btnClose"); }
    eng::NodePtr dialogButton(const std::string& name) {
        return eng::findNodeByPath(screen->getChildByTag(tags::kDialog), "bg/spriteDialog/" + name);
    }
    bool tracked(const std::string& label) {
        for (auto& c : host.calls())
            if (c.method == "trackEvent" && c.args.back() == "\"" + label + "\"") return true;
        return false;
    }
    static bool hasText(const eng::NodePtr& node, const std::string& text) {
        if (!node) return false;
        if (auto label = std::dynamic_pointer_cast<eng::Label>(node); label && label->getString() == text) return true;
        for (auto& c : node->getChildren())
            if (hasText(c, text)) return true;
        return false;
    }
    int count(const std::string& line) const { return int(std::count(logged.begin(), logged.end(), line)); }
    int bgm() { return get(*store, keys::playBgmId); }
};

class RewardedVideoOn : public RewardedVideo, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(RewardedVideoOn, WatchedToTheEndTakesTheReplyBack) {
    configure(GetParam());
    openThread();
    ASSERT_EQ(bgm(), 2);
    pickAndTapTheOffer();
    EXPECT_FALSE(offerButton()->isEnabled()) << "one offer at a time";

    seconds(3.4);  // the dialog's countdown runs out and the video starts by itself
    ASSERT_TRUE(HouseVideo::isPlaying());
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(get(*store, keys::beforeBgmId), 2);
    EXPECT_EQ(bgm(), 0);
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_TRUE(tracked("視聴した"));

    seconds(14.5);
    EXPECT_FALSE(closeButton()->isVisible()) << "the clip is still running";
    seconds(0.6);  // 15 s of game time
    ASSERT_TRUE(closeButton()->isVisible());
    tap(closeButton());
    seconds(0.5);
    EXPECT_FALSE(HouseVideo::isPlaying());
    EXPECT_EQ(thread(1).size(), 1u) << "the reply (and its answer) taken back";
    EXPECT_EQ(bgm(), 2) << "the screen's music again";
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(dialogs(), std::vector<std::string>{"res/DialogMovieRetry.csb"});
    EXPECT_TRUE(screen->isScheduled("secCountDown"));
}

// The answer is due in 5 s when the video starts: it arrives only once the clip is over.
TEST_P(RewardedVideoOn, TheGameStandsStillUnderTheVideo) {
    configure(GetParam());
    openThread({{kClassReply, 0, 0}});
    set(*store, keys::replyTime(1), 5);
    screen->watchMovie();
    ASSERT_TRUE(HouseVideo::isPlaying());
    EXPECT_FALSE(screen->isScheduled("secCountDown"));
    seconds(14.9);
    EXPECT_EQ(get(*store, keys::replyTime(1)), 5);
    EXPECT_EQ(thread(1).size(), 2u);

    seconds(0.2);  // the clip is over: the game goes on, under the close button too
    EXPECT_TRUE(screen->isScheduled("secCountDown"));
    seconds(6.5);
    EXPECT_EQ(thread(1).size(), 3u) << "the answer, 5 ticks later";
}

TEST_F(RewardedVideo, ClosingTheOfferFirstStartsNoVideo) {
    configure(kKit);
    openThread();
    pickAndTapTheOffer();
    seconds(1);
    tap(dialogButton("btnClose"));
    seconds(4);  // past the end the countdown would have had
    EXPECT_FALSE(HouseVideo::isPlaying());
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(tracked("閉じた"));
    EXPECT_FALSE(tracked("視聴した"));
    EXPECT_EQ(thread(1).size(), 3u) << "the reply and its answer stay";
    EXPECT_EQ(bgm(), 2);
}

TEST_F(RewardedVideo, OneRetryPerVideo) {
    configure(kKit);
    // Two replies; each take-back would cut the thread further.
    openThread({{kClassReply, 0, 0}, {kClassThread, 0, 1}, {kClassReply, 1, 0}});
    eng::NotificationCenter::get().post("movie_show");
    EXPECT_EQ(thread(1).size(), 4u) << "no video, no reward";

    screen->watchMovie();
    seconds(15.1);
    tap(closeButton());
    seconds(0.5);
    EXPECT_EQ(thread(1).size(), 3u);
    eng::NotificationCenter::get().post("movie_show");
    eng::NotificationCenter::get().post("movie_show");
    EXPECT_EQ(thread(1).size(), 3u) << "the same video's end counts once";
    EXPECT_EQ(count("movie callBack"), 4);
    EXPECT_EQ(count("resend dialog"), 1);
}

// A video taken off before its end (its scene has gone) resumes the game and rewards nothing.
TEST_P(RewardedVideoOn, AVideoCutShortGivesNothing) {
    configure(GetParam());
    openThread({{kClassReply, 0, 0}});
    set(*store, keys::replyTime(1), 9);
    screen->watchMovie();
    seconds(3);
    player()->removeFromParent();
    seconds(1.5);
    EXPECT_TRUE(screen->isScheduled("secCountDown"));
    EXPECT_EQ(thread(1).size(), 2u);
    EXPECT_EQ(count("movie callBack"), 0);
    EXPECT_TRUE(Ads::AdManager::canShowVideo()) << "the next video is ready";
}

INSTANTIATE_TEST_SUITE_P(KitAndHost, RewardedVideoOn, ::testing::Values(kKit, kHost),
                         [](const auto& info) { return std::string(info.param) == kKit ? "Kit" : "Host"; });

TEST_F(VideoDispatch, TheNetworkDecidesWhetherAVideoCanBeShown) {
    for (const DispatchRow& r : kDispatchRows) {
        SCOPED_TRACE(dispatchTrace(r));
        arrangeDispatch(r, host);
        EXPECT_EQ(Ads::AdManager::canShowVideo(), r.offered);
    }
}

// The header offers exactly when a video can be shown, and says so to the analytics.
TEST_F(RewardedVideo, TheHeaderOffersWhenAVideoCanBeShown) {
    openThread();
    for (const DispatchRow& r : kDispatchRows) {
        SCOPED_TRACE(dispatchTrace(r));
        arrangeDispatch(r, host);
        offerButton()->setEnabled(false);
        screen->showHeaderMovie();
        EXPECT_EQ(offerButton()->isEnabled(), r.offered);
        EXPECT_EQ(tracked("送り直す？"), r.offered);
    }
}

// A configured chance of 0 stands for the game's own: 10 in 100 after an ordinary reply, 30 after
// a block; the offer comes when the roll (1 to 100) is at most the chance. With no entry at all
// there is no offer.
TEST_F(RewardedVideo, AChanceOfZeroIsTheGamesOwnDefault) {
    struct Row {
        const char* what;
        bool configured, block;
        int roll;
        bool offered;
    };
    const Row rows[] = {
        {"reply, roll 10", true, false, 10, true},  {"reply, roll 11", true, false, 11, false},
        {"block, roll 30", true, true, 30, true},   {"block, roll 31", true, true, 31, false},
        {"reply, roll 1, no entry", false, false, 1, false},
    };
    // The seed whose first draw gives the roll: the pick's roll is the first draw after it.
    auto seedFor = [](int roll) {
        for (uint32_t s = 1;; ++s)
            if (std::mt19937(s)() % 100 + 1 == uint32_t(roll)) return s;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        forget();
        if (r.configured) {
            std::string entry = R"({"ad_network_id": "1", "frequency": "0"})";
            Morvix::setJsonData(nlohmann::json::parse(R"({"status": 200, "5": [)" + entry + "," + entry + "]}"));
        }
        Ads::AdManager::initVideoKit();
        state::erase(*store, keys::replyLineIndex(1));
        set(*store, keys::followerBlock(1), false);
        openThread();
        eng::Clock::get().seed(seedFor(r.roll));
        choose(r.block ? 2 : 0);
        seconds(2.2);  // the fire effect ends with the offer; a block offers at once
        EXPECT_EQ(offerButton()->isEnabled(), r.offered);
        EXPECT_EQ(screen->mVideoAfterBlock, r.offered && r.block);
    }
}

TEST_F(RewardedVideo, WithNoVideoTheWatchStepSaysSo) {
    configure("0");
    openThread();
    screen->watchMovie();
    EXPECT_FALSE(HouseVideo::isPlaying());
    EXPECT_EQ(dialogs(), std::vector<std::string>{"res/DialogNormal.csb"});
    EXPECT_TRUE(hasText(screen->getChildByTag(tags::kDialog), "No video now")) << "the story's \"not_movie\"";
    EXPECT_EQ(bgm(), 2) << "the music plays on";
    EXPECT_EQ(get(*store, keys::beforeBgmId), 0);
}

TEST_F(VideoDispatch, TheKitTakesOnlyWellFormedApplicationIds) {
    const std::pair<const char*, bool> rows[] = {
        {"746d2d686f7573652d766964", true}, {"0123456789ABCDEFabcdef01", true}, {"746d2d686f7573652d76696", false},
        {"746d2d686f7573652d7669640", false}, {"746d2d686f7573652d76696g", false}, {"", false},
    };
    for (auto [id, valid] : rows) {
        SCOPED_TRACE(id);
        Ads::VideoKit::reset();
        EXPECT_EQ(Ads::VideoKit::isValidAppId(id), valid);
        Ads::VideoKit::initialize(id);
        EXPECT_EQ(Ads::VideoKit::isPrepared(id), valid);
    }
}

// The watch step keeps the music playing only when a video is there to play.
TEST_F(VideoDispatch, TheWatchStepKeepsTheMusicOnlyForAVideo) {
    set(keys::playBgmId, 2);
    configureAds("0");
    Ads::WatchStart none = Ads::startWatch(*store);
    EXPECT_FALSE(none.playable);
    EXPECT_EQ(get(keys::beforeBgmId), 0);

    configureAds(kKit);
    Ads::WatchStart start = Ads::startWatch(*store);
    EXPECT_TRUE(start.playable);
    EXPECT_EQ(start.savedBgm, 2);
    EXPECT_EQ(get(keys::beforeBgmId), 2);
    auto* save = dynamic_cast<eng::SqliteStore*>(&*store);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->pendingCount(), 0u) << "kept before the video plays";
    EXPECT_EQ(get(keys::playBgmId), 2) << "stopping the music is the screen's";
}

// However often a video's end is told, it counts once, and rewards only a resend's video.
TEST(VideoEnd, CountsOncePerVideoAndRewardsOnlyAResend) {
    struct Row {
        bool handled, retryPending;
        Ads::VideoEnd end;
    };
    const Row rows[] = {{false, true, Ads::VideoEnd::Rewarded},
                        {false, false, Ads::VideoEnd::Over},
                        {true, true, Ads::VideoEnd::Again},
                        {true, false, Ads::VideoEnd::Again}};
    for (const Row& r : rows) {
        bool handled = r.handled;
        EXPECT_EQ(Ads::endOfVideo(handled, r.retryPending), r.end) << r.handled << r.retryPending;
        EXPECT_TRUE(handled);
    }
}
