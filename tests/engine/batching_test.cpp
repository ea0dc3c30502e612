// Drawing in few calls: the letters of a label, of a font's many labels, and the pictures of the
// sheets' atlas, each in one call while nothing of another picture comes between them, with the
// pixels each would have drawn alone.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_utils.hpp"
#include "engine/label.hpp"
#include "engine/renderer.hpp"
#include "engine/sprite.hpp"
#include "tests/support/headless_video.hpp"

namespace {

class Batching : public tmtest::HeadlessVideoTest {
protected:
    void SetUp() override {
        HeadlessVideoTest::SetUp();
        auto root = std::filesystem::path(TM_FIXTURES).parent_path().parent_path();
        eng::FileUtils::get().addSearchPath(root.string());
        eng::FileUtils::get().addSearchPath(TM_FIXTURES);
    }
    void TearDown() override { eng::FileUtils::get().clearSearchPaths(); }

    // Calls beyond the frame's own two (the clear and the design area).
    static int callsFor(eng::Node& root) {
        video().draw(root);
        return video().renderer().drawCalls() - 2;
    }
};

TEST_F(Batching, TheLettersOfManyLabelsOfAFontGoInOneCall) {
    auto root = eng::Node::create();
    const char* texts[] = {"你好 Tmitter", "今天天氣很好", "@mika_sakura 01/01", "第 30 篇推文 #開心"};
    for (int i = 0; i < 4; ++i) {
        auto l = eng::Label::createWithBMFont("res/font.fnt", texts[i]);
        l->setPosition(320, 900 - 150.f * float(i));
        l->setLetterColor(1, {255, 0, 0});  // a letter of its own colour joins the call too
        root->addChild(l);
    }
    callsFor(*root);  // the letters come onto their pages, which may grow while the frame is drawn
    EXPECT_EQ(callsFor(*root), 1);
}

// A label drawn beside others is the picture it makes alone.
TEST_F(Batching, ALabelAmongOthersIsThePictureItMakesAlone) {
    auto alone = eng::Label::createWithBMFont("res/font.fnt", "桜井ミカ的第 2 篇推文");
    alone->setPosition(320, 568);
    alone->setScale(0.44f);
    auto expected = video().draw(*alone);
    auto root = eng::Node::create();
    auto same = eng::Label::createWithBMFont("res/font.fnt", "桜井ミカ的第 2 篇推文");
    same->setPosition(320, 568);
    same->setScale(0.44f);
    auto far = eng::Label::createWithBMFont("res/font.fnt", "龍鳳麟龜 XYZ 😀");
    far->setPosition(320, 2000);  // below the screen: its letters come onto the pages, not the screen
    root->addChild(far);
    root->addChild(same);
    EXPECT_TRUE(video().draw(*root) == expected);
}

// Pictures packed on a page one after another in one call, and a texture of its own between
// them splits it.
TEST_F(Batching, PicturesOfTheAtlasFollowingEachOtherGoInOneCall) {
    auto& frames = eng::SpriteFrameCache::get();
    auto makeFrame = [&](const std::string& name, int w, int h, Uint32 colour) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, colour);
        auto t = eng::Texture::fromSurface(s);
        SDL_FreeSurface(s);
        auto f = std::make_shared<eng::SpriteFrame>();
        f->texture = t;
        f->rect = eng::Rect(0, 0, float(w), float(h));
        frames.add(name, f);
        return f;
    };
    eng::TextureAtlas atlas(256, 256);
    std::vector<std::shared_ptr<eng::SpriteFrame>> packed;
    for (Uint32 colour : {0xffff0000u, 0xff00ff00u, 0xff0000ffu}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, colour);
        auto place = atlas.add(s);
        SDL_FreeSurface(s);
        ASSERT_TRUE(place);
        auto f = std::make_shared<eng::SpriteFrame>();
        f->texture = atlas.page(place->page);
        f->rect = place->rect;
        packed.push_back(f);
    }
    auto root = eng::Node::create();
    for (int i = 0; i < 3; ++i) {
        auto s = eng::Sprite::createWithFrame(packed[size_t(i)]);
        s->setPosition(100 + 60.f * float(i), 500);
        root->addChild(s);
    }
    EXPECT_EQ(callsFor(*root), 1);
    auto own = eng::Sprite::createWithFrame(makeFrame("own", 40, 30, 0xffffff00u));
    own->setPosition(400, 500);
    root->addChild(own);
    auto last = eng::Sprite::createWithFrame(packed[0]);
    last->setPosition(500, 500);
    root->addChild(last);
    EXPECT_EQ(callsFor(*root), 3);
    // Each shows its own colour, none its neighbour's, though it is drawn scaled.
    root->removeAllChildren();
    auto big = eng::Sprite::createWithFrame(packed[1]);
    big->setScale(3);
    big->setPosition(320, 568);
    root->addChild(big);
    auto px = video().draw(*root, eng::Color3B::black());
    for (int y = 568 - 44; y <= 568 + 44; y += 4)
        for (int x = 320 - 59; x <= 320 + 59; x += 4) ASSERT_EQ(px[size_t(y) * 640 + size_t(x)], 0xff00ff00u) << x << "," << y;
}

}  // namespace
