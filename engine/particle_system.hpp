// A particle emitter (fire, sparks) described by a particle file of ours: a JSON object, or the same
// keys in an XML property list (docs/layout-format.md, "Particles"). Particles live in the
// emitter's own space, around its origin. Chance comes from the engine clock's random source, so a
// seeded run emits the same particles every time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/node.hpp"
#include "engine/sprite.hpp"

namespace eng {

struct ParticleColor {
    float r = 255, g = 255, b = 255, a = 255;  // 0-255
};

struct ParticleConfig {
    std::string texture;        // a picture file or sprite frame; empty draws plain squares
    int maxParticles = 100;     // alive at once
    float emissionRate = 0;     // per second; 0 means maxParticles / life
    float duration = -1;        // seconds of emitting; -1 forever
    float life = 1, lifeVar = 0;
    float startSize = 16, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0;  // endSize -1: keeps the start size
    ParticleColor startColor, startColorVar{0, 0, 0, 0};
    ParticleColor endColor{255, 255, 255, 0}, endColorVar{0, 0, 0, 0};
    float speed = 100, speedVar = 0;
    float angle = 90, angleVar = 0;  // degrees, counter-clockwise from the right: 90 is straight up
    Vec2 gravity, posVar;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;  // degrees clockwise
    bool additive = false;

    // Reads a particle file; false with *error when it is missing or broken.
    static bool readFile(const std::string& file, ParticleConfig& out, std::string* error);
    // Reads one JSON object; throws PropertyError on a wrong key type.
    static ParticleConfig fromJson(const nlohmann::json& j, const std::string& where);
};

class ParticleSystem : public Node {
public:
    // Emitting at once; null with a log line when the file is missing or broken.
    static std::shared_ptr<ParticleSystem> create(const std::string& file);
    static std::shared_ptr<ParticleSystem> create(const ParticleConfig& config);
    explicit ParticleSystem(const ParticleConfig& config);

    const ParticleConfig& getConfig() const { return mConfig; }
    void resetSystem();  // clears the particles and emits again from the start of its duration
    void stopSystem();   // stops emitting; the particles alive finish their lives
    bool isActive() const { return mActive; }
    size_t getParticleCount() const { return mParticles.size(); }
    size_t getEmittedCount() const { return mEmitted; }  // since the last reset
    // Removes the emitter from its parent once it has stopped and its last particle has died.
    void setAutoRemoveOnFinish(bool r) { mAutoRemove = r; }
    bool isAutoRemoveOnFinish() const { return mAutoRemove; }

    void update(float dt);  // one step; scheduled every frame while the emitter is on the scene
    void onEnter() override;
    void draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) override;
    bool drawsInsideBox() const override { return false; }

private:
    struct Particle {
        Vec2 pos, vel;
        ParticleColor color, colorDelta;  // delta per second
        float size = 0, sizeDelta = 0, spin = 0, spinDelta = 0;
        float timeToLive = 0;
    };
    void emit();
    void advance(Particle& p, float dt) const;
    void drawParticle(Renderer& r, const Affine& world, const Particle& p, uint8_t opacity, Color3B color) const;

    ParticleConfig mConfig;
    std::vector<Particle> mParticles;
    SpriteFramePtr mFrame;
    bool mFrameTried = false;
    bool mActive = true;
    bool mAutoRemove = false;
    double mEmitCounter = 0;  // particles owed to the emission rate
    double mElapsed = 0;
    size_t mEmitted = 0;
};
using ParticleSystemPtr = std::shared_ptr<ParticleSystem>;

}  // namespace eng
