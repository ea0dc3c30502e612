/*
 * Turns the "timeline" JSON object of a layout into sorted key-frame tracks, frame ranges and one
 * merged event list, then plays them on nodes. parse builds the data once and it is only read
 * afterwards. runOn resolves each track's path to a node and schedules step, which turns elapsed
 * time into a whole frame number, poses the bound nodes through apply and fires the events passed
 * on the way. finishPass ends a range, by stopping or by rewinding. Callbacks may call play or
 * stop during a step, so mGeneration is compared around them and the new state is left alone.
 */
#include "engine/timeline.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/node_path.hpp"
#include "engine/property_reader.hpp"
#include "engine/sprite.hpp"

namespace eng {

namespace {

// parseProp casts an index of kPropNames to this type, so both lists must keep the same order.
enum class Prop { Position, Scale, Rotation, Opacity, Color, Visible, SpriteFrame, Event };
enum class Tween { Linear, Step, EaseIn, EaseOut, EaseInOut };

const char* const kPropNames[] = {"position", "scale", "rotation", "opacity",
                                  "color", "visible", "spriteFrame", "event"};

struct Key {
    int frame = 0;
    float v[3] = {0, 0, 0};  // numbers of the value; visible keeps 1 or 0 in v[0]
    std::string text;        // sprite frame name
    Tween tween = Tween::Linear;
};

struct Track {
    std::string node;
    Prop prop = Prop::Position;
    std::vector<Key> keys;  // in frame order
};

struct Animation {
    std::string name;
    int start = 0, end = 0;
};

struct FrameEvent {
    int frame = 0;
    std::string name, node;
};

// Maps progress 0..1 between two keys to eased progress. EaseInOut joins two parabolas that meet
// at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875. Step lands in the default branch but applyTrack
// holds such keys and does not call this for them.
float ease(Tween t, float x) {
    switch (t) {
    case Tween::EaseIn: return x * x;
    case Tween::EaseOut: return 1 - (1 - x) * (1 - x);
    case Tween::EaseInOut: return x < 0.5f ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
    default: return x;
    }
}

}  // namespace

struct Timeline::Data {
    std::vector<Animation> animations;
    std::vector<Track> tracks;
    std::vector<FrameEvent> events;  // in frame order, ties in the order of the file
};

// The track pointer reaches into mData->tracks, which stays valid because the Timeline holds mData
// and never changes it. The node is weak, so an animation does not keep a removed node alive.
struct Timeline::Bound {
    const Track* track;
    std::weak_ptr<Node> node;
};

// ---- reading

namespace {

Prop parseProp(const PropertyReader& r) {
    if (!r.has("property")) r.fail("property", "is missing");
    std::string p = r.getChoice("property", {"position", "scale", "rotation", "opacity", "color", "visible",
                                             "spriteFrame", "event"}, "");
    for (size_t i = 0; i < std::size(kPropNames); ++i)
        if (p == kPropNames[i]) return Prop(i);
    return Prop::Event;  // not reached: getChoice accepts only the names above
}

void parseValue(const PropertyReader& r, Prop prop, Key& k) {
    // An event key needs no value; one that is given stays unread and is logged by parseKey as
    // ignored.
    if (prop == Prop::Event) return;
    if (!r.has("value")) r.fail("value", "is missing");
    switch (prop) {
    case Prop::Position:
    case Prop::Scale: {
        Vec2 v = r.getVec2("value");
        k.v[0] = v.x, k.v[1] = v.y;
        break;
    }
    case Prop::Rotation:
    case Prop::Opacity: k.v[0] = r.getFloat("value"); break;
    case Prop::Color: {
        Color3B c = r.getColor3("value");
        k.v[0] = c.r, k.v[1] = c.g, k.v[2] = c.b;
        break;
    }
    case Prop::Visible: k.v[0] = r.getBool("value") ? 1.f : 0.f; break;
    case Prop::SpriteFrame: k.text = r.getString("value"); break;
    default: break;
    }
}

Key parseKey(const nlohmann::json& j, const std::string& where, Prop prop, Track& track,
             std::vector<FrameEvent>& events) {
    if (!j.is_object()) throw PropertyError(where + ": a key frame should be an object");
    PropertyReader r(j, where);
    Key k;
    if (!r.has("frame")) r.fail("frame", "is missing");
    k.frame = r.getInt("frame");
    if (k.frame < 0) r.fail("frame", "should not be negative");
    parseValue(r, prop, k);
    std::string tween = r.getChoice("tween", {"linear", "step", "easeIn", "easeOut", "easeInOut"}, "linear");
    // Same order as Tween, since the index found is cast to it.
    const char* tweens[] = {"linear", "step", "easeIn", "easeOut", "easeInOut"};
    for (size_t i = 0; i < std::size(tweens); ++i)
        if (tween == tweens[i]) k.tween = Tween(i);
    // A key of any property may carry an event; only on an event track is it required.
    std::string event = r.getString("event");
    if (prop == Prop::Event && event.empty()) r.fail("event", "is missing");
    if (!event.empty()) events.push_back({k.frame, event, track.node});
    // Has to come after all the reads above, or keys that are understood would be reported too.
    for (auto& key : r.unreadKeys()) SDL_Log("%s: ignored key \"%s\"", where.c_str(), key.c_str());
    return k;
}

Track parseTrack(const nlohmann::json& j, const std::string& where, std::vector<FrameEvent>& events) {
    if (!j.is_object()) throw PropertyError(where + ": a track should be an object");
    PropertyReader r(j, where);
    Track t;
    // Read before the key frames, because parseKey copies the node name into each event.
    t.node = r.getString("node");
    t.prop = parseProp(r);
    auto* frames = r.find("frames");
    // An empty list is refused here, and applyTrack relies on that when it uses the first key
    // without a check.
    if (!frames || !frames->is_array() || frames->empty()) r.fail("frames", "should be a list of key frames");
    for (size_t i = 0; i < frames->size(); ++i)
        t.keys.push_back(parseKey((*frames)[i], where + " frame #" + std::to_string(i), t.prop, t, events));
    // Stable, so of two keys on the same frame the later one in the file stays last, and that is
    // the one applyTrack picks.
    std::stable_sort(t.keys.begin(), t.keys.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });
    return t;
}

std::vector<Animation> parseAnimations(const PropertyReader& r) {
    std::vector<Animation> out;
    auto* list = r.find("animations");
    if (!list) return out;
    if (!list->is_object()) r.fail("animations", "should map names to frame ranges");
    // nlohmann::json keeps object keys sorted, so animations are stored, and listed by
    // getAnimationNames, by name and not in file order.
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (!it->is_object()) r.fail("animations", "entry \"" + it.key() + "\" should be {\"from\", \"to\"}");
        PropertyReader a(*it, r.where() + " animation \"" + it.key() + "\"");
        Animation anim{it.key(), a.getInt("from"), a.getInt("to")};
        if (anim.start < 0 || anim.end < anim.start) a.fail("to", "should not come before \"from\"");
        out.push_back(anim);
    }
    return out;
}

}  // namespace

std::shared_ptr<const Timeline::Data> Timeline::parse(const nlohmann::json& timeline, const std::string& where) {
    auto d = std::make_shared<Data>();
    // A layout without a timeline gets empty data, so callers need no special case.
    if (timeline.is_null()) return d;
    if (!timeline.is_object()) throw PropertyError(where + ": \"timeline\" should be an object");
    PropertyReader r(timeline, where + " timeline");
    d->animations = parseAnimations(r);
    if (auto* tracks = r.find("tracks")) {
        if (!tracks->is_array()) r.fail("tracks", "should be a list");
        for (size_t i = 0; i < tracks->size(); ++i)
            d->tracks.push_back(parseTrack((*tracks)[i], r.where() + " track #" + std::to_string(i), d->events));
    }
    // Events were collected track by track; sorting them by frame lets advanceTo fire them in
    // playing order across tracks.
    std::stable_sort(d->events.begin(), d->events.end(),
                     [](const FrameEvent& a, const FrameEvent& b) { return a.frame < b.frame; });
    return d;
}

// ---- playing

TimelinePtr Timeline::create(std::shared_ptr<const Data> data) { return std::make_shared<Timeline>(std::move(data)); }

Timeline::Timeline(std::shared_ptr<const Data> data) : mData(std::move(data)) {
    // Keeps mData non-null, which every other method counts on.
    if (!mData) mData = std::make_shared<Data>();
}

// Defined here because the vector of Bound needs the complete type to be destroyed, and the header
// only declares it.
Timeline::~Timeline() = default;

bool Timeline::hasAnimation(const std::string& name) const {
    return std::any_of(mData->animations.begin(), mData->animations.end(),
                       [&](const Animation& a) { return a.name == name; });
}

std::vector<std::string> Timeline::getAnimationNames() const {
    std::vector<std::string> out;
    for (auto& a : mData->animations) out.push_back(a.name);
    return out;
}

bool Timeline::play(const std::string& name, bool loop) {
    auto it = std::find_if(mData->animations.begin(), mData->animations.end(),
                           [&](const Animation& a) { return a.name == name; });
    // An unknown name leaves whatever is playing untouched.
    if (it == mData->animations.end()) {
        SDL_Log("timeline: no animation \"%s\"", name.c_str());
        return false;
    }
    ++mGeneration;
    mAnimation = name;
    mStart = it->start, mEnd = it->end;
    mLoop = loop;
    mPlaying = mPosed = true;
    mElapsed = 0;
    // The pose of the first frame is applied now but its events wait for the first advance: with a
    // start of 10, reaching frame 11 fires the events of 10 and then 11.
    mNextEvent = mStart;
    mFrame = mStart;
    apply(mFrame);
    return true;
}

// Only poses the nodes: no events fire and no end callback is called. Before runOn nothing is
// bound, so mPosed makes runOn apply the frame later.
void Timeline::gotoFrameAndPause(int frame) {
    ++mGeneration;
    mPlaying = false;
    mPosed = true;
    mFrame = frame;
    apply(frame);
}

void Timeline::stop() {
    ++mGeneration;
    mPlaying = false;
}

void Timeline::runOn(const NodePtr& root) {
    if (!root) return;
    mRoot = root;
    bind();
    // The scheduled function owns the timeline, so it lives as long as root keeps the schedule.
    // There is no ownership cycle because mRoot and the idle test hold weak pointers.
    root->schedule([self = shared_from_this()](float dt) { self->step(dt); }, "eng.timeline");
    root->setScheduleIdleTest("eng.timeline", [weak = weak_from_this()] {
        auto self = weak.lock();
        return !self || !self->mPlaying;
    });
    if (mPosed) apply(mFrame);
}

void Timeline::bind() {
    mBound.clear();
    auto root = mRoot.lock();
    for (auto& t : mData->tracks) {
        // Events are already in mData->events and have no property to set, so their tracks need no
        // node.
        if (t.prop == Prop::Event) continue;
        auto node = findNodeByPath(root, t.node);
        if (!node) {
            SDL_Log("timeline: no node \"%s\" for a %s track", t.node.c_str(), kPropNames[int(t.prop)]);
            continue;
        }
        mBound.push_back({&t, node});
    }
}

// The playhead moves by whole frames; a frame whose time has come is applied and its events fire.
void Timeline::step(float dt) {
    if (!mPlaying) return;
    mElapsed += double(dt) * kFramesPerSecond;
    // One long step can cover several passes. Looping over frames 0 to 10 with mElapsed at 25, two
    // passes finish, leaving 15 and then 5, and the playhead lands on frame 5.
    while (mPlaying) {
        // A small allowance, so that sixty steps of 1/60 s in float land on frame 60, not 59.
        int reached = mStart + int(std::floor(mElapsed + 1e-3));
        if (reached < mEnd) {
            if (reached > mFrame) advanceTo(reached);
            return;
        }
        if (!finishPass()) return;
    }
}

bool Timeline::advanceTo(int frame) {
    unsigned generation = mGeneration;
    mFrame = frame;
    apply(frame);
    // The range is taken and mNextEvent moved on before any callback runs, so a play called from
    // one is not overwritten. Frames skipped by a long step are not posed, but their events still
    // fire.
    int from = mNextEvent;
    mNextEvent = frame + 1;
    for (auto& e : mData->events) {
        if (e.frame < from || e.frame > frame || !mOnFrameEvent) continue;
        auto fn = mOnFrameEvent;  // the callback may replace itself
        fn(e.name, e.node);
        if (generation != mGeneration) return false;
    }
    return true;
}

bool Timeline::finishPass() {
    unsigned generation = mGeneration;
    if (!advanceTo(mEnd)) return false;
    // Cleared before the callback, which therefore sees isPlaying as false and may start another
    // animation.
    if (!mLoop) mPlaying = false;
    if (mOnLastFrame) {
        auto fn = mOnLastFrame;
        fn();
    }
    if (generation != mGeneration || !mPlaying) return false;
    // Time beyond the end carries into the next pass. At least one frame is used up, so a looping
    // range with equal ends cannot keep step in its loop forever.
    mElapsed -= std::max(1, mEnd - mStart);
    mNextEvent = mStart;
    mFrame = mStart - 1;  // the next pass applies its first frame again
    return true;
}

// ---- poses

namespace {

void setProperty(Node& n, const Track& t, const float v[3], const std::string& text) {
    switch (t.prop) {
    case Prop::Position: n.setPosition(v[0], v[1]); break;
    case Prop::Scale: n.setScale(v[0], v[1]); break;
    case Prop::Rotation: n.setRotation(v[0]); break;
    // Clamped before the cast, or a value such as 300 would wrap round instead of giving 255.
    case Prop::Opacity: n.setOpacity(uint8_t(std::clamp(std::lround(v[0]), 0L, 255L))); break;
    case Prop::Color: {
        auto c = [](float x) { return uint8_t(std::clamp(std::lround(x), 0L, 255L)); };
        n.setColor({c(v[0]), c(v[1]), c(v[2])});
        break;
    }
    case Prop::Visible: n.setVisible(v[0] > 0.5f); break;
    case Prop::SpriteFrame: {
        auto* s = dynamic_cast<Sprite*>(&n);
        // Skips nodes that are not sprites, and avoids setting the same picture again on every
        // frame.
        if (!s || s->getSource() == text) break;
        // A name unknown to the frame cache is taken as a texture of its own.
        if (SpriteFrameCache::get().find(text)) s->setSpriteFrame(text);
        else s->setTexture(text);
        break;
    }
    default: break;
    }
}

void applyTrack(const Track& t, Node& n, int frame) {
    // next is the first key after the frame, so the key before it is the one in force.
    auto next = std::upper_bound(t.keys.begin(), t.keys.end(), frame,
                                 [](int f, const Key& k) { return f < k.frame; });
    // Before the first key the track already shows that key's value.
    if (next == t.keys.begin()) return setProperty(n, t, next->v, next->text);
    const Key& k = *(next - 1);
    bool held = next == t.keys.end() || k.tween == Tween::Step || t.prop == Prop::Visible ||
                t.prop == Prop::SpriteFrame;
    if (held) return setProperty(n, t, k.v, k.text);
    // The divisor is above zero, since next lies after frame and k does not. With keys at 10 and
    // 20, frame 15 gives 0.5, which EaseIn turns into 0.25, so a value going from 0 to 100 stands
    // at 25.
    float x = ease(k.tween, float(frame - k.frame) / float(next->frame - k.frame));
    float v[3];
    for (int i = 0; i < 3; ++i) v[i] = k.v[i] + (next->v[i] - k.v[i]) * x;
    setProperty(n, t, v, k.text);
}

}  // namespace

void Timeline::apply(int frame) {
    for (auto& b : mBound)
        if (auto n = b.node.lock()) applyTrack(*b.track, *n, frame);
}

}  // namespace eng
