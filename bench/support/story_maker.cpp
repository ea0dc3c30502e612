/*
 * Writes a synthetic story as an XML property list of roughly the size asked for. A first story
 * with the base counts is built only to measure it, and the ratio of sizes then scales the counts
 * for the second. One writer appends everything to a single string, drawing its texts from a
 * generator with a fixed seed, so equal sizes give equal stories. Ids that refer to other groups
 * are reduced by the number of those groups, which keeps every reference within the lists written.
 */
#include "bench/support/story_maker.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace bench {

namespace {

constexpr int kFollowers = 7, kMobs = 9;

// How much there is of each kind; scale() grows them all together, within what a code can address.
struct Counts {
    int feedVariants = 40, mobTmeets = 60, endTmeets = 30, endMobTmeets = 20, threadPosts = 300,
        choiceSets = 60, specialGroups = 8, detailGroups = 6, adTmeets = 20;

    // Each scaled count stays between 1 and its limit: a factor of 2.5 turns 40 feed variants into
    // 100, but 60 choice sets into 99 instead of 150. Special groups, detail groups and ads keep
    // their base numbers.
    Counts scaled(double k) const {
        auto s = [k](int n, int most) { return std::clamp(int(n * k), 1, most); };
        Counts c = *this;
        c.feedVariants = s(feedVariants, 999);
        c.mobTmeets = s(mobTmeets, 999);
        c.endTmeets = s(endTmeets, 999);
        c.endMobTmeets = s(endMobTmeets, 999);
        c.threadPosts = s(threadPosts, 999);
        c.choiceSets = s(choiceSets, 99);
        return c;
    }
};

const char* const kWords[] = {
    "今日は", "なんか", "ちょっと聞いて", "マジで", "炎上", "してる", "ほむほむ", "[NAME]さん", "って",
    "言ってた", "けど", "www", "！", "？", "…", "#拡散希望", "@mob_11", "タイムライン", "見て",
    "朝から", "ラーメン", "食べた", "眠い", "明日", "仕事", "つらい", "最高", "ありがとう", "ごめん",
    "A&B", "<3", "\n",
};

// Good for one story: the output and the seed carry on from call to call, so a second story()
// would append to the first. Adding, removing or reordering a draw changes all the texts after it.
class Writer {
public:
    explicit Writer(const Counts& c) : mC(c) {}
    std::string story();

private:
    uint32_t next() { return mSeed = mSeed * 1664525u + 1013904223u; }
    // Gives 0 to n - 1, so n must be above zero. The low 8 bits are dropped because in a generator
    // of this kind they repeat after short cycles.
    int pick(int n) { return int((next() >> 8) % uint32_t(n)); }
    std::string text(int words);
    void line(const std::string& s) { mOut += s + "\n"; }
    // Must be followed by exactly one value, as a property list dictionary is made of key and
    // value pairs.
    void key(const std::string& k) { mOut += "<key>" + k + "</key>"; }
    // Puts the value in as it is, so anything holding markup characters has to come through
    // text(), which escapes it.
    void str(const std::string& k, const std::string& v) {
        key(k);
        mOut += "<string>" + v + "</string>";
    }
    void num(const std::string& k, int v) {
        key(k);
        mOut += "<integer>" + std::to_string(v) + "</integer>";
    }
    void yes(const std::string& k) {
        key(k);
        mOut += "<true/>";
    }
    void texts(const std::string& k, int n, int words);
    void tmeet(int mobId = 0, int detailId = -1);
    void tmeetList(int n, bool mobs);
    void perFollowerLists(const std::string& k, int n, bool mobs);
    void feed();
    void specials();
    void details();
    void threads();
    void choices();
    void fixedTexts();

    Counts mC;
    uint32_t mSeed = 20260101;
    std::string mOut;
};

// Story texts with the escapes a plist writer puts in.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string Writer::text(int words) {
    std::string s;
    // The length varies around the number asked for: 14 gives 7 to 20 pieces.
    int n = words / 2 + pick(words);
    for (int i = 0; i < n; ++i) s += kWords[pick(int(std::size(kWords)))];
    return escaped(s);
}

void Writer::texts(const std::string& k, int n, int words) {
    key(k);
    line("<array>");
    for (int i = 0; i < n; ++i) line("<string>" + text(words) + "</string>");
    line("</array>");
}

// A mobId of 0 means none, while detailId needs -1 for that because 0 is a valid group. About one
// in four entries gets an image with its counts, and one in eight the rt_tmeet mark.
void Writer::tmeet(int mobId, int detailId) {
    mOut += "<dict>";
    str("tmeet", text(14));
    if (pick(4) == 0) {
        char image[32];
        std::snprintf(image, sizeof image, "tm_%03d.jpg", pick(200));
        str("image", image);
        num("rt", pick(5000));
        num("fav", pick(20000));
    }
    if (pick(8) == 0) yes("rt_tmeet");
    if (mobId) num("mob_id", mobId);
    if (detailId >= 0) num("detail_id", detailId);
    line("</dict>");
}

void Writer::tmeetList(int n, bool mobs) {
    line("<array>");
    // Mob ids run from 11 to 19, the same range the generated save releases.
    for (int i = 0; i < n; ++i) tmeet(mobs ? 11 + pick(kMobs) : 0);
    line("</array>");
}

void Writer::perFollowerLists(const std::string& k, int n, bool mobs) {
    key(k);
    line("<array>");
    for (int f = 1; f <= kFollowers; ++f) tmeetList(n, mobs);
    line("</array>");
}

// Nested as follower, stage, variant: with the base counts, 7 times 3 times 40 gives 840 entries.
void Writer::feed() {
    key("tmeet");
    line("<array>");
    for (int f = 1; f <= kFollowers; ++f) {
        line("<array>");
        for (int stage = 0; stage < 3; ++stage) tmeetList(mC.feedVariants, false);
        line("</array>");
    }
    line("</array>");
}

void Writer::specials() {
    key("special_tmeet");
    line("<array>");
    for (int f = 1; f <= kFollowers; ++f) {
        line("<array>");
        for (int g = 0; g < mC.specialGroups; ++g) {
            line("<array>");
            // Entries 1, 3 and 5 come from mobs, and only the first links to a detail group. With
            // 8 special and 6 detail groups, special groups 6 and 7 wrap round to details 0 and 1.
            for (int i = 0; i < 6; ++i) tmeet(i % 2 ? 11 + pick(kMobs) : 0, i == 0 ? g % mC.detailGroups : -1);
            line("</array>");
        }
        line("</array>");
    }
    line("</array>");
}

void Writer::details() {
    key("detail_tmeet");
    line("<array>");
    for (int f = 1; f <= kFollowers; ++f) {
        line("<array>");
        for (int d = 0; d < mC.detailGroups; ++d) {
            line("<array>");
            for (int i = 0; i < 5; ++i) tmeet(i % 2 ? 11 + pick(kMobs) : 0);
            line("</array>");
        }
        line("</array>");
    }
    line("</array>");
}

// Every post opens a choice set; some release a special group.
void Writer::threads() {
    key("branch_tmeet");
    line("<array>");
    for (int f = 1; f <= kFollowers; ++f) {
        line("<array>");
        for (int r = 0; r < mC.threadPosts; ++r) {
            mOut += "<dict>";
            str("tmeet", text(16));
            // Wraps round when there are more posts than choice sets: with 60 sets, post 75 opens
            // set 15.
            num("branch_id", r % mC.choiceSets);
            // Every tenth post, starting with post 9, which names special group 1 and a count of
            // 4.
            if (r % 10 == 9) {
                num("special_id", r % mC.specialGroups);
                num("special_count", 1 + r % 6);
            }
            line("</dict>");
        }
        line("</array>");
    }
    line("</array>");
}

void Writer::choices() {
    key("branch");
    line("<array>");
    for (int f = 1; f <= kFollowers; ++f) {
        line("<array>");
        for (int b = 0; b < mC.choiceSets; ++b) {
            line("<array>");
            // Every seventh set has a single choice, so that case is covered beside the usual
            // three.
            int n = b % 7 == 6 ? 1 : 3;
            for (int c = 0; c < n; ++c) {
                mOut += "<dict>";
                str("choice", text(4));
                str("tmeet", text(14));
                num("fire_flag", c % 3);
                num("span", 3);
                // Spreads the replies over the thread: set 2, choice 1 leads to post 8. The
                // remainder matters when scaling leaves fewer posts than choices.
                num("reply_id", (b * 3 + c + 1) % mC.threadPosts);
                // Both marks need a set of three choices. Set 10 gets a block and set 12 an end,
                // but set 76 has one choice and so no block.
                if (b % 11 == 10 && c == 2) yes("block");
                if (b % 13 == 12 && c == 1) yes("end");
                line("</dict>");
            }
            line("</array>");
        }
        line("</array>");
    }
    line("</array>");
}

void Writer::fixedTexts() {
    key("gauge");
    mOut += "<array>";
    for (int f = 1; f <= kFollowers; ++f) mOut += "<integer>" + std::to_string(f * 10) + "</integer>";
    line("</array>");
    texts("name", kFollowers, 2);
    texts("id", kFollowers, 1);
    texts("name_mob", kMobs, 2);
    texts("id_mob", kMobs, 1);
    str("notice", "%sから返信が届いています");
    line("");
    texts("profile", kFollowers, 30);
    texts("home_profile", kFollowers, 30);
    texts("normal_end", kFollowers, 30);
    key("other_text");
    mOut += "<dict>";
    str("block_home", "%sにブロックされています");
    line("</dict>");
    key("dialog");
    line("<dict>");
    for (const char* name : {"not_movie", "officel_twitter", "end_roll_after", "game_over00", "game_over01",
                             "game_over03", "game_over04"}) {
        str(name, text(10));
        line("");
    }
    str("game_over02", "%sが炎上しました");
    line("</dict>");
    key("share");
    mOut += "<dict>";
    str("base", text(10));
    line("</dict>");
    key("app");
    mOut += "<dict>";
    str("PACKAGE_NAME", "jp.example.tmitter");
    line("</dict>");
    texts("news", 6, 10);
    texts("hints", 8, 10);
}

std::string Writer::story() {
    line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    line("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");
    line("<plist version=\"1.0\">");
    line("<dict>");
    fixedTexts();
    key("first_tmeet");
    line("<array>");
    for (int f = 1; f <= kFollowers; ++f) tmeet();
    line("</array>");
    feed();
    key("tmeet_mob");
    line("<array>");
    for (int m = 0; m < kMobs; ++m) tmeetList(mC.mobTmeets, false);
    line("</array>");
    perFollowerLists("end_tmeet", mC.endTmeets, false);
    perFollowerLists("end_tmeet_mob", mC.endMobTmeets, true);
    specials();
    details();
    key("tmeet_ad");
    line("<array>");
    for (int i = 0; i < mC.adTmeets; ++i) {
        mOut += "<dict>";
        str("tmeet", text(10));
        str("url", "https://example.com/app/" + std::to_string(i));
        line("</dict>");
    }
    line("</array>");
    threads();
    choices();
    line("</dict>");
    line("</plist>");
    return mOut;
}

}  // namespace

// The counts grow in proportion to the size asked for; two passes land within a few per cent.
std::string StoryMaker::make(size_t bytes) {
    // A fresh writer for each pass restarts the seed and the output. Because of the limits in
    // scaled(), a very large request stops growing, and a size of 0 still gives one of each scaled
    // kind.
    Counts base;
    std::string first = Writer(base).story();
    return Writer(base.scaled(double(bytes) / double(first.size()))).story();
}

bool StoryMaker::write(const std::string& path, size_t bytes) {
    // Replaces an existing file but does not create folders, so a path in a missing folder returns
    // false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << make(bytes);
    return bool(out);
}

}  // namespace bench
