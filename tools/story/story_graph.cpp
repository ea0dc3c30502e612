/*
 * Turns one follower's story into DOT text. The header and defaults come first, then the posts
 * with their arrows to choice sets, then the sets, each followed by the arrows of its choices. The
 * parts append to one string and meet only through node names made by id(), so an arrow may name a
 * node that is declared later. The route analysis, built from the same story and follower, decides
 * what is drawn as unreached and which gauges an end shows.
 */
#include "tools/story/story_graph.hpp"

#include <cstdio>

#include "state/story_data.hpp"

// Sections: texts · the graph · posts · choice sets and choices

namespace story_tool {

namespace {

using eng::Value;

constexpr size_t kShortText = 16;  // letters of a post or choice shown in the picture
constexpr const char* kFont = "Noto Sans CJK TC";
constexpr const char* kUnreached = "color=gray60, fontcolor=gray50, style=dashed";
// The gauge colours of "fire_flag" 0, 1 and 2.
constexpr const char* kFireColour[3] = {"#2f7fd8", "#f28c28", "#d7263d"};
constexpr int kMailFollower = 6, kUndeliveredBranch = 9;

// ---- Texts

// The first letters of a text (whole UTF-8 characters), on one line.
std::string shortText(const std::string& text) {
    std::string out;
    size_t letters = 0, i = 0;
    while (i < text.size() && letters < kShortText) {
        size_t len = 1;
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes the character takes: 0xE4 gives three, which are
        // copied together and count as one letter. Cutting between them would put broken UTF-8
        // into the label.
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        std::string letter = text.substr(i, len);
        out += (letter == "\n" || letter == "\r") ? " " : letter;
        i += len;
        ++letters;
    }
    // Added only when text is left over: 16 letters stay as they are, 17 become the first 16 and
    // the ellipsis.
    if (i < text.size()) out += "…";
    return out;
}

// A text inside a Graphviz string: quotes and backslashes escaped; "\n" stays a line break.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Labels join their lines with a backslash and an n, two characters that dot itself reads
        // as a line break. This case must come before the general one, which would double the
        // backslash and show the pair as text. The same pair inside a story text breaks the line
        // too.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\\n";
            ++i;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// %g drops trailing zeros, so 35.0 is written "35" and 2.5 stays "2.5".
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A missing key counts as false.
bool isTrue(const Value& map, const char* key) { return map.has(key) && map[key].asBool(); }
// The kind letter keeps nodes with equal numbers apart: post 3 is "p3", set 3 is "s3", and the end
// at choice 1 of set 3 is "e3_1". A negative b leaves the second part out.
std::string id(char kind, int a, int b = -1) {
    return std::string(1, kind) + std::to_string(a) + (b >= 0 ? "_" + std::to_string(b) : "");
}

}  // namespace

// ---- The graph

StoryGraph::StoryGraph(const Value& story, int follower)
    : mStory(story), mFollower(follower), mRoutes(story, follower) {}

std::string StoryGraph::dot() const {
    std::string title = "Follower " + std::to_string(mFollower) + " · " + state::followerName(mStory, mFollower) +
                        ": gauge starts at " + number(mRoutes.startGauge()) +
                        "\\nchoices: blue −5, orange +2, red +5; black blocks; ends by the gauge they are picked at";
    std::string out = "digraph follower" + std::to_string(mFollower) + " {\n";
    out += "  graph [label=" + quoted(title) + ", labelloc=t, fontname=" + quoted(kFont) + ", nodesep=0.3];\n";
    out += "  node [fontname=" + quoted(kFont) + ", fontsize=11];\n";
    out += "  edge [fontname=" + quoted(kFont) + ", fontsize=10];\n";
    posts(out);
    sets(out);
    return out + "}\n";
}

// ---- Posts

void StoryGraph::posts(std::string& out) const {
    // Followers count from 1, the story's arrays from 0.
    const Value& thread = mStory["branch_tmeet"][mFollower - 1];
    for (int r = 0; r < int(thread.size()); ++r) {
        const Value& post = thread[r];
        std::string label = "#" + std::to_string(r) + (r == 0 ? " opening" : "") + "\\n" + shortText(post["tmeet"].asString());
        std::string look = mRoutes.postReached(r) ? "" : std::string(", ") + kUnreached;
        out += "  " + id('p', r) + " [shape=note, label=" + quoted(label) + look + "];\n";
        if (auto next = state::nextBranchId(post)) out += "  " + id('p', r) + " -> " + id('s', *next) + ";\n";
    }
}

// ---- Choice sets and choices

std::string StoryGraph::setLabel(int branch) const {
    std::string label = "set " + std::to_string(branch);
    if (branch == state::releaseBranchOf(mFollower)) label += "\\nreleases follower " + std::to_string(mFollower + 1);
    if (mFollower == kMailFollower && branch == kUndeliveredBranch) label += "\\nundelivered below 60";
    return label;
}

void StoryGraph::sets(std::string& out) const {
    const Value& sets = mStory["branch"][mFollower - 1];
    for (int b = 0; b < int(sets.size()); ++b) {
        std::string look = mRoutes.setReached(b) ? "" : std::string(", ") + kUnreached;
        bool marked = b == state::releaseBranchOf(mFollower) || (mFollower == kMailFollower && b == kUndeliveredBranch);
        out += "  " + id('s', b) + " [shape=box, style=\"rounded" + std::string(marked ? ",bold" : "") + "\", label=" +
               quoted(setLabel(b)) + look + "];\n";
        for (int c = 0; c < int(sets[b].size()); ++c) choice(out, b, c);
    }
}

void StoryGraph::choice(std::string& out, int branch, int position) const {
    const Value& c = mStory["branch"][mFollower - 1][branch][position];
    std::string label = std::to_string(position) + ": " + shortText(c["choice"].asString());
    std::string from = "  " + id('s', branch) + " -> ";
    // Block is tested before end, so a choice marked as both is drawn as blocked.
    if (isTrue(c, "block")) {
        std::string stop = id('b', branch, position);
        out += "  " + stop + " [shape=octagon, style=filled, fillcolor=black, fontcolor=white, label=\"blocked\"];\n";
        out += from + stop + " [label=" + quoted(label) + ", color=black, penwidth=2];\n";
        // The answer to a blocked choice hangs on the stop by a dotted line without an arrowhead,
        // to set it apart from the arrow of the choice.
        out += "  " + stop + " -> " + id('p', c["reply_id"].asInt()) + " [style=dotted, arrowhead=none];\n";
    } else if (isTrue(c, "end")) {
        // The stop's declaration and the arrow below must use the same id, or dot would draw a
        // second, plain node.
        out += endStop(branch, position);
        out += from + id('e', branch, position) + " [label=" + quoted(label) + ", penwidth=2];\n";
    } else {
        int flag = c["fire_flag"].asInt();
        // The range test guards the three-entry colour table; any other flag is drawn in gray40.
        const char* colour = flag >= 0 && flag <= 2 ? kFireColour[flag] : "gray40";
        out += from + id('p', c["reply_id"].asInt()) + " [label=" + quoted(label) + ", color=\"" + colour +
               "\", fontcolor=\"" + colour + "\"];\n";
    }
}

// An end, coloured by the outcomes it can have: green normal, red flaming, gold either.
std::string StoryGraph::endStop(int branch, int position) const {
    std::string stop = id('e', branch, position);
    auto range = mRoutes.endGaugesOf(branch, position);
    if (!range) return "  " + stop + " [shape=doubleoctagon, label=\"end\\n(never reached)\", " + kUnreached + "];\n";
    // The lowest and highest gauges decide the outcomes, and the limit itself counts as flaming.
    // With the limit at 60, as the label words it, 55 to 62 can end either way and is gold, while
    // 60 to 62 is only flaming.
    bool normal = range->first < state::kFlamingGauge, flaming = range->second >= state::kFlamingGauge;
    std::string what = normal && flaming ? "normal below 60,\\nflaming at 60 or more" : normal ? "normal end" : "flaming end";
    const char* fill = normal && flaming ? "gold" : normal ? "palegreen" : "tomato";
    // A single gauge is written once: 40 to 40 gives "gauge 40", 35 to 42 gives "gauge 35–42".
    std::string gauges = "gauge " + number(range->first) + (range->second > range->first ? "–" + number(range->second) : "");
    return "  " + stop + " [shape=doubleoctagon, style=filled, fillcolor=" + fill + ", label=" + quoted(what + "\\n" + gauges) +
           "];\n";
}

}  // namespace story_tool
