// The key-frame animations of a layout file. One timeline of frames at 60 a second holds tracks (one
// property of one named node each) and named animations, each a range of those frames ("show",
// "hide"). Key frames may carry an event name, reported when the playhead reaches them.
// A Timeline is one playhead over the file's shared, read-only tracks: make a fresh one for each use.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/node.hpp"

namespace eng {

class Timeline;
using TimelinePtr = std::shared_ptr<Timeline>;

class Timeline : public std::enable_shared_from_this<Timeline> {
public:
    static constexpr float kFramesPerSecond = 60;
    using FrameEventFunc = std::function<void(const std::string& event, const std::string& node)>;

    struct Data;  // the parsed tracks and animations of one file
    // Reads the "timeline" object of a layout file; throws PropertyError when it is malformed.
    static std::shared_ptr<const Data> parse(const nlohmann::json& timeline, const std::string& where);
    static TimelinePtr create(std::shared_ptr<const Data> data);
    explicit Timeline(std::shared_ptr<const Data> data);
    ~Timeline();

    bool hasAnimation(const std::string& name) const;
    std::vector<std::string> getAnimationNames() const;

    // Starts the named animation at its first frame (the pose is applied at once when the timeline
    // already runs on a node); false with a log line when there is no such animation.
    bool play(const std::string& name, bool loop);
    void gotoFrameAndPause(int frame);  // applies the pose of any frame of the timeline
    void stop();                        // stays where it is; no end callback
    bool isPlaying() const { return mPlaying; }
    bool isLooping() const { return mLoop; }
    int getCurrentFrame() const { return mFrame; }
    const std::string& getCurrentAnimation() const { return mAnimation; }

    // Called each time the playing animation reaches its last frame (every pass when looping).
    void setLastFrameCallFunc(std::function<void()> fn) { mOnLastFrame = std::move(fn); }
    // Called for every key frame with an event, in frame order, once per pass.
    void setFrameEventCallFunc(FrameEventFunc fn) { mOnFrameEvent = std::move(fn); }

    // Animates the nodes below root, stepped every frame while root is on the running scene and
    // dropped with root. A timeline already running on root is replaced.
    void runOn(const NodePtr& root);
    void step(float dt);

private:
    struct Bound;  // a track and the node it moves
    void bind();
    void apply(int frame);
    bool advanceTo(int frame);  // false when a callback stopped or restarted the playhead
    bool finishPass();          // true while the playhead goes on into another pass

    std::shared_ptr<const Data> mData;
    std::weak_ptr<Node> mRoot;
    std::vector<Bound> mBound;
    std::string mAnimation;
    int mStart = 0, mEnd = 0, mFrame = 0;
    int mNextEvent = 0;   // first frame whose events have not fired in this pass
    double mElapsed = 0;  // frames since the start of this pass
    bool mPlaying = false, mLoop = false, mPosed = false;
    unsigned mGeneration = 0;  // changes with play/stop, so a callback that restarts us is noticed
    std::function<void()> mOnLastFrame;
    FrameEventFunc mOnFrameEvent;
};

}  // namespace eng
