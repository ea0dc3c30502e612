// Particle emitters under a seeded clock: how many particles a description emits over time, when
// it stops, and that it leaves the scene by itself once its last particle has died.
#include <gtest/gtest.h>

#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/particle_system.hpp"

using namespace eng;

namespace {

constexpr float kFrame = 1.f / 60.f;

class ParticleTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the random spread of the particles the same in each run.
        Clock::get().seed(7);
        scene = Scene::create();
        Director::get().runWithScene(scene);
    }
    void TearDown() override { Director::destroy(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::get().step(kFrame);
    }
    ScenePtr scene;
};

}  // namespace

TEST_F(ParticleTest, EmitsAtItsRateForItsDurationAndLeavesWhenDone) {
    // A description, how long it runs, and what should then be true. A life of 0.105 s is 6.3
    // frames, between two frames, so rounding does not decide when a particle dies. At 60 a second
    // that keeps 6 alive, below the maximum of 10, and all 60 are emitted. In the last row the
    // final particle is born at about frame 30 and lasts until after frame 36, so at frame 35 it
    // is the one left.
    struct Case {
        float rate, duration, life;
        int max, frames;
        size_t emitted, alive;
        bool active, onScene;
    };
    const Case cases[] = {
        {30, 0.5f, 10, 100, 60, 15, 15, false, true},     // 0.5 s at 30 a second
        {30, -1, 10, 100, 60, 30, 30, true, true},        // forever
        {60, -1, 10, 10, 60, 10, 10, true, true},         // never more alive than the maximum
        {60, -1, 0.105f, 10, 60, 60, 6, true, true},      // short lives make room for new ones
        {30, 0.5f, 0.105f, 100, 60, 15, 0, false, false}, // done: removed from the scene
        {30, 0.5f, 0.105f, 100, 35, 15, 1, false, true},  // the last one still alive
    };
    for (const auto& c : cases) {
        ParticleConfig config;
        config.emissionRate = c.rate, config.duration = c.duration, config.life = c.life;
        config.maxParticles = c.max;
        // These only spread the particles out; the counts follow from rate, duration, life and
        // maximum.
        config.speedVar = 50, config.angleVar = 180, config.posVar = {100, 10};
        auto p = ParticleSystem::create(config);
        p->setAutoRemoveOnFinish(true);
        scene->addChild(p);
        frames(c.frames);
        EXPECT_EQ(p->getEmittedCount(), c.emitted) << c.rate << " " << c.duration << " " << c.life;
        EXPECT_EQ(p->getParticleCount(), c.alive) << c.rate << " " << c.duration << " " << c.life;
        EXPECT_EQ(p->isActive(), c.active);
        // p keeps the emitter alive after it has left the scene, so it can still be asked for its
        // counts and its parent.
        EXPECT_EQ(p->getParent() == scene.get(), c.onScene);
        p->removeFromParent();
    }
}

TEST_F(ParticleTest, ResetStartsOverAndStopLetsTheParticlesDie) {
    ParticleConfig config;
    // A life of 0.52 s is a little over 31 frames. At frame 30 all 20 particles are still alive,
    // and at frame 60 even the one emitted last, at about frame 20, has died.
    config.emissionRate = 60, config.life = 0.52f, config.duration = -1;
    auto p = ParticleSystem::create(config);
    scene->addChild(p);
    frames(20);
    p->stopSystem();
    frames(10);
    EXPECT_EQ(p->getEmittedCount(), 20u);
    EXPECT_EQ(p->getParticleCount(), 20u);
    frames(30);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), scene.get());  // stays: it was not asked to leave

    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    frames(10);
    // The count starts again from zero: 10 for the frames since the reset, not 30.
    EXPECT_EQ(p->getEmittedCount(), 10u);
}

TEST_F(ParticleTest, ReadsJsonAndPropertyListFilesAlike) {
    // The overrides lead straight to the fixture files, so no search path is needed.
    FileUtils::get().setOverride("sparks.plist", TM_FIXTURES "/layouts/sparks.plist");
    FileUtils::get().setOverride("sparks_xml.plist", TM_FIXTURES "/layouts/sparks_xml.plist");
    for (const char* file : {"sparks.plist", "sparks_xml.plist"}) {
        ParticleConfig c;
        std::string error;
        // Stops the test if reading fails, since the values below would then say nothing about the
        // file.
        ASSERT_TRUE(ParticleConfig::readFile(file, c, &error)) << error;
        EXPECT_EQ(c.texture, "spark.png") << file;
        EXPECT_EQ(c.maxParticles, 50) << file;
        EXPECT_FLOAT_EQ(c.duration, 0.5f) << file;
        EXPECT_FLOAT_EQ(c.startColor.g, 160) << file;
        EXPECT_FLOAT_EQ(c.gravity.y, -40) << file;
        EXPECT_TRUE(c.additive) << file;
    }
    EXPECT_FALSE(ParticleSystem::create("none.plist"));
    // The overrides sit in the global FileUtils and would outlive this test; an empty path takes
    // them away.
    FileUtils::get().setOverride("sparks.plist", "");
    FileUtils::get().setOverride("sparks_xml.plist", "");
}
