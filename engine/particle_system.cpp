// Sections: reading particle files · emitting and moving · drawing.
#include "engine/particle_system.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/clock.hpp"
#include "engine/file_utils.hpp"
#include "engine/plist.hpp"
#include "engine/property_reader.hpp"
#include "engine/renderer.hpp"
#include "engine/texture.hpp"

namespace eng {

// ---- reading particle files

namespace {

// Channels are kept as floats from 0 to 255, so that they can change by fractions between steps.
ParticleColor readColor(const PropertyReader& r, const std::string& key, ParticleColor def) {
    if (!r.has(key)) return def;
    Color4B c = r.getColor4(key);
    return {float(c.r), float(c.g), float(c.b), float(c.a)};
}

// A property list of the same keys reads as the JSON object it stands for.
nlohmann::json toJson(const Value& v) {
    switch (v.type()) {
    case Value::Type::Bool: return v.asBool();
    case Value::Type::Int: return v.asInt64();
    case Value::Type::Double: return v.asDouble();
    case Value::Type::String: return v.asString();
    case Value::Type::Array: {
        auto out = nlohmann::json::array();
        for (auto& e : v.asArray()) out.push_back(toJson(e));
        return out;
    }
    case Value::Type::Map: {
        auto out = nlohmann::json::object();
        for (auto& [k, e] : v.asMap()) out[k] = toJson(e);
        return out;
    }
    default: return nullptr;
    }
}

nlohmann::json parseParticleText(const std::string& text, const std::string& file) {
    size_t first = text.find_first_not_of(" \t\r\n");
    // The first character that is not blank picks the format: "<" means a property list, anything
    // else JSON. Blank text also goes to the JSON parser, which throws on it.
    if (first != std::string::npos && text[first] == '<') {
        auto plist = parsePlist(text);
        if (!plist.ok()) throw PropertyError(file + ": " + plist.error);
        return toJson(plist.value);
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Turned into a PropertyError so that the message names the file.
        throw PropertyError(file + ": not JSON: " + e.what());
    }
}

}  // namespace

ParticleConfig ParticleConfig::fromJson(const nlohmann::json& j, const std::string& where) {
    if (!j.is_object()) throw PropertyError(where + ": a particle file should hold one object");
    PropertyReader r(j, where);
    ParticleConfig c;
    c.texture = r.getString("texture");
    // A negative count becomes 0, because it is cast to size_t later and -1 would turn into a huge
    // number.
    c.maxParticles = std::max(0, r.getInt("maxParticles", c.maxParticles));
    c.emissionRate = r.getFloat("emissionRate", c.emissionRate);
    c.duration = r.getFloat("duration", c.duration);
    c.life = r.getFloat("life", c.life), c.lifeVar = r.getFloat("lifeVar");
    c.startSize = r.getFloat("startSize", c.startSize), c.startSizeVar = r.getFloat("startSizeVar");
    c.endSize = r.getFloat("endSize", c.endSize), c.endSizeVar = r.getFloat("endSizeVar");
    c.startColor = readColor(r, "startColor", c.startColor);
    c.startColorVar = readColor(r, "startColorVar", c.startColorVar);
    c.endColor = readColor(r, "endColor", c.endColor);
    c.endColorVar = readColor(r, "endColorVar", c.endColorVar);
    c.speed = r.getFloat("speed", c.speed), c.speedVar = r.getFloat("speedVar");
    c.angle = r.getFloat("angle", c.angle), c.angleVar = r.getFloat("angleVar");
    c.gravity = r.getVec2("gravity"), c.posVar = r.getVec2("posVar");
    c.startSpin = r.getFloat("startSpin"), c.startSpinVar = r.getFloat("startSpinVar");
    c.endSpin = r.getFloat("endSpin"), c.endSpinVar = r.getFloat("endSpinVar");
    c.additive = r.getChoice("blend", {"normal", "additive"}, "normal") == "additive";
    // Has to stay after the last read: a key read below this line would be logged as ignored.
    for (auto& key : r.unreadKeys()) SDL_Log("%s: ignored key \"%s\"", where.c_str(), key.c_str());
    return c;
}

// Turns every std::exception thrown while reading into false and a message. out is assigned only
// once parsing has succeeded, so a failure leaves it as it was.
bool ParticleConfig::readFile(const std::string& file, ParticleConfig& out, std::string* error) {
    try {
        auto text = FileUtils::get().readText(file);
        if (!text) throw PropertyError(file + ": no such particle file");
        out = fromJson(parseParticleText(*text, file), file);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

// ---- emitting and moving

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& file) {
    ParticleConfig c;
    std::string error;
    if (!ParticleConfig::readFile(file, c, &error)) {
        SDL_Log("particles %s", error.c_str());
        return nullptr;
    }
    return create(c);
}

std::shared_ptr<ParticleSystem> ParticleSystem::create(const ParticleConfig& config) {
    return std::make_shared<ParticleSystem>(config);
}

ParticleSystem::ParticleSystem(const ParticleConfig& config) : mConfig(config) {
    // update() emits only below this size, so the vector does not have to grow while running.
    mParticles.reserve(size_t(mConfig.maxParticles));
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // The step captures a raw this; cleanup() and the Node destructor unschedule it.
    schedule([this](float dt) { update(dt); }, "eng.particles");
    // Idle only once emission has stopped and the last particle is gone, since particles still
    // move after stopSystem().
    setScheduleIdleTest("eng.particles", [this] { return !mActive && mParticles.empty(); });
}

// Drops live particles at once and starts again, while stopSystem() lets them live out their time.
void ParticleSystem::resetSystem() {
    mParticles.clear();
    mActive = true;
    mEmitCounter = 0;
    mElapsed = 0;
    mEmitted = 0;
}

void ParticleSystem::stopSystem() {
    mActive = false;
    mEmitCounter = 0;
}

void ParticleSystem::update(float dt) {
    if (mActive) {
        // Without a rate of its own, the system aims to stay full: 100 particles living 2 s give
        // 50 per second. A life of 0 gives rate 0 instead of a division by zero.
        float rate = mConfig.emissionRate > 0 ? mConfig.emissionRate
                                              : (mConfig.life > 0 ? mConfig.maxParticles / mConfig.life : 0);
        // Nothing is added while the system is full, so no burst is saved up for when places come
        // free.
        if (mParticles.size() < size_t(mConfig.maxParticles)) mEmitCounter += double(dt) * rate;
        // The allowance keeps sixty float steps of 1/60 s from owing a particle they have paid.
        while (mParticles.size() < size_t(mConfig.maxParticles) && mEmitCounter >= 1 - 1e-6) {
            emit();
            // The fraction is carried over: rate 25 and a step of 0.1 s give 2.5, so two particles
            // now and 0.5 kept.
            mEmitCounter -= 1;
        }
        mElapsed += dt;
        // A negative duration never ends. The test follows the emission, so a duration of 0 still
        // gets one step of it.
        if (mConfig.duration >= 0 && mElapsed >= mConfig.duration - 1e-6) stopSystem();
    }
    for (size_t i = 0; i < mParticles.size();) {
        Particle& p = mParticles[i];
        // Particles emitted in this step are aged too, so one with no time to live goes before it
        // is drawn.
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            advance(p, dt);
            ++i;
        } else {
            // The last particle fills the gap, and i stays so that it is handled next. This is
            // cheap but changes the drawing order.
            p = mParticles.back();
            mParticles.pop_back();
        }
    }
    if (!mActive && mParticles.empty() && mAutoRemove && getParent()) {
        auto keep = shared_from_this();  // the parent may hold the last reference
        // Comes last because the removal also cleans up, which unschedules this very step.
        removeFromParent();
    }
}

namespace {

// Maps a draw of 0 to -1 and one of 4294967295 to 1, so a value varies by up to its variance both
// ways.
float random11() { return float(Clock::get().random()) / 4294967295.f * 2 - 1; }

ParticleColor varied(const ParticleColor& c, const ParticleColor& var) {
    auto part = [](float v, float d) { return std::clamp(v + d * random11(), 0.f, 255.f); };
    // Braces fix the order of the draws as r, g, b, a. Arguments of a plain function call have no
    // fixed order, and a seed could then give different runs on different compilers.
    return {part(c.r, var.r), part(c.g, var.g), part(c.b, var.b), part(c.a, var.a)};
}

}  // namespace

// Every particle takes the same number of draws in the same order, so a seed repeats a run.
void ParticleSystem::emit() {
    const ParticleConfig& c = mConfig;
    Particle p;
    p.timeToLive = std::max(0.f, c.life + c.lifeVar * random11());
    p.pos = {c.posVar.x * random11(), c.posVar.y * random11()};
    // Keeps the divisions below from dividing by zero when the time to live is 0.
    float life = std::max(p.timeToLive, 1e-6f);
    ParticleColor start = varied(c.startColor, c.startColorVar);
    ParticleColor end = varied(c.endColor, c.endColorVar);
    p.color = start;
    // Change per second: from 255 to 0 over 2 s is -127.5.
    p.colorDelta = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};
    p.size = std::max(0.f, c.startSize + c.startSizeVar * random11());
    // A negative endSize keeps the starting size, with a delta of 0. It also skips a draw, but
    // alike for every particle of this configuration.
    float endSize = c.endSize < 0 ? p.size : std::max(0.f, c.endSize + c.endSizeVar * random11());
    p.sizeDelta = (endSize - p.size) / life;
    p.spin = c.startSpin + c.startSpinVar * random11();
    float endSpin = c.endSpin + c.endSpinVar * random11();
    p.spinDelta = (endSpin - p.spin) / life;
    float angle = (c.angle + c.angleVar * random11()) * float(M_PI) / 180.f;
    float speed = c.speed + c.speedVar * random11();
    // Angle 0 points along x and 90 along positive y.
    p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
    mParticles.push_back(p);
    ++mEmitted;
}

void ParticleSystem::advance(Particle& p, float dt) const {
    // Velocity changes first, so the new speed already counts: from rest, gravity -100 over 0.1 s
    // gives speed -10 and a move of -1.
    p.vel = p.vel + mConfig.gravity * dt;
    p.pos = p.pos + p.vel * dt;
    // The clamp matters beyond looks: drawParticle() casts these to uint8_t, which is undefined
    // for a float out of range.
    auto step = [dt](float& v, float d) { v = std::clamp(v + d * dt, 0.f, 255.f); };
    step(p.color.r, p.colorDelta.r);
    step(p.color.g, p.colorDelta.g);
    step(p.color.b, p.colorDelta.b);
    step(p.color.a, p.colorDelta.a);
    p.size = std::max(0.f, p.size + p.sizeDelta * dt);
    p.spin += p.spinDelta * dt;
}

// ---- drawing

void ParticleSystem::drawParticle(Renderer& r, const Affine& world, const Particle& p, uint8_t opacity,
                                  Color3B color) const {
    float rad = -p.spin * float(M_PI) / 180.f;
    float cs = std::cos(rad), sn = std::sin(rad), half = p.size / 2;
    // Read from right to left: centre the square on the origin (size 10 shifts by -5), turn it,
    // move it to the particle's position, then apply the node's world transform. Live particles
    // therefore follow a node that moves.
    Affine at = world * Affine{cs, sn, -sn, cs, p.pos.x, p.pos.y} * Affine{1, 0, 0, 1, -half, -half};
    Color4B tint{uint8_t(p.color.r * color.r / 255), uint8_t(p.color.g * color.g / 255),
                 uint8_t(p.color.b * color.b / 255), uint8_t(p.color.a * opacity / 255)};
    if (mFrame) r.drawTexture(*mFrame->texture, mFrame->rect, {p.size, p.size}, at, tint);
    else r.fillRect({p.size, p.size}, at, tint);
}

void ParticleSystem::draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) {
    if (mParticles.empty()) return;
    if (!mFrameTried && !mConfig.texture.empty()) {  // the picture loads on first sight, not in headless steps
        // Set before the attempt, so a picture that fails to load is not tried again every frame.
        mFrameTried = true;
        mFrame = SpriteFrameCache::get().find(mConfig.texture);
        // Only when no sprite frame has that name is it loaded as a texture, with the whole
        // picture as its frame.
        auto t = mFrame ? nullptr : TextureCache::get().load(mConfig.texture);
        if (t) mFrame = std::make_shared<SpriteFrame>(SpriteFrame{t, Rect(0, 0, float(t->width()), float(t->height()))});
    }
    if (!mConfig.texture.empty() && !mFrame) return;  // a named picture that is missing draws nothing
    SDL_BlendMode mode = mConfig.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // SDL keeps the blend mode for pictures on the texture and the one for plain fills on the
    // renderer.
    if (mFrame) SDL_SetTextureBlendMode(mFrame->texture->sdl(), mode);
    else SDL_SetRenderDrawBlendMode(r.sdl(), mode);
    for (auto& p : mParticles) drawParticle(r, world, p, opacity, color);
    // The texture may be shared with other sprites, which would be drawn additively too if the
    // mode were left on it.
    if (mFrame) SDL_SetTextureBlendMode(mFrame->texture->sdl(), SDL_BLENDMODE_BLEND);
    else SDL_SetRenderDrawBlendMode(r.sdl(), SDL_BLENDMODE_BLEND);
}

}  // namespace eng
