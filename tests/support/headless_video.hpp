// A hidden 640 x 1136 window drawn by SDL's software renderer, for tests that draw: the same
// pixels on every run. Derive a fixture from HeadlessVideoTest, or hold a HeadlessVideo yourself.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/font.hpp"
#include "engine/renderer.hpp"
#include "engine/sprite.hpp"
#include "engine/texture.hpp"

namespace tmtest {

class HeadlessVideo {
public:
    HeadlessVideo() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_VIDEO_EGL_DRIVER", "none", 1);  // no GL driver: software drawing only
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            mError = SDL_GetError();
            return;
        }
        mWindow = SDL_CreateWindow("tests", 0, 0, 640, 1136, SDL_WINDOW_HIDDEN);
        if (mWindow) mSdl = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
        if (!mSdl) {
            mError = SDL_GetError();
            return;
        }
        mRenderer = std::make_unique<eng::Renderer>(mSdl, eng::Director::kDesignSize);
        eng::Director::get().setRenderer(mRenderer.get());
    }

    ~HeadlessVideo() {
        // Cached pictures belong to this renderer: they go first.
        eng::Font::purgeTextures();
        eng::SpriteFrameCache::get().clear();
        eng::TextureCache::get().clear();
        if (eng::Director::exists() && eng::Director::get().renderer() == mRenderer.get())
            eng::Director::get().setRenderer(nullptr);
        mRenderer.reset();
        if (mSdl) SDL_DestroyRenderer(mSdl);
        if (mWindow) SDL_DestroyWindow(mWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    HeadlessVideo(const HeadlessVideo&) = delete;
    HeadlessVideo& operator=(const HeadlessVideo&) = delete;

    bool ok() const { return mRenderer != nullptr; }
    const std::string& error() const { return mError; }
    eng::Renderer& renderer() { return *mRenderer; }

    // Clears to the colour, draws the node tree under root, and returns the frame, ARGB row by
    // row from the top left.
    std::vector<uint32_t> draw(eng::Node& root, eng::Color3B clear = eng::Color3B::white()) {
        mRenderer->begin(clear);
        root.visit(*mRenderer, eng::Affine{}, 255, eng::Color3B::white());
        mRenderer->submit();
        return pixels();
    }

    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> out(640 * 1136);
        SDL_RenderReadPixels(mSdl, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), 640 * 4);
        return out;
    }

private:
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mSdl = nullptr;
    std::unique_ptr<eng::Renderer> mRenderer;
    std::string mError;
};

// One window for the whole suite.
class HeadlessVideoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sVideo = new HeadlessVideo; }
    static void TearDownTestSuite() {
        delete sVideo;
        sVideo = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(sVideo->ok()) << "no headless video: " << sVideo->error(); }

    static HeadlessVideo& video() { return *sVideo; }

private:
    static inline HeadlessVideo* sVideo = nullptr;
};

}  // namespace tmtest
