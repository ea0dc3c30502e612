// TEMPORARY: screenshots for a look; removed before handing over.
#include <SDL_image.h>
#include "support/dialog_world.hpp"
namespace {
// Adds saving a picture to the dialog test world: shot runs 40 more frames, draws the current
// scene and writes it as a PNG under the given name.
class Shots : public tmtest::DialogWorld {
protected:
    void shot(const std::string& name) {
        frames(40);
        auto px = video().draw(*scene);
        // The surface borrows the pixels instead of copying them, so px must live until the
        // surface is freed. A row is 640 * 4 = 2560 bytes.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 640, 1136, 32, 640 * 4, SDL_PIXELFORMAT_ARGB8888);
        // IMG_SavePNG makes no folders, so /tmp/dlgshots has to be there beforehand.
        IMG_SavePNG(s, ("/tmp/dlgshots/" + name + ".png").c_str());
        SDL_FreeSurface(s);
    }
};
TEST_F(Shots, All) {
    set(state::keys::followerFire(3), true);
    set(state::keys::tutorialEnd, true);
    // One picture to take: its file name, two of the arguments for open, and the calls that put
    // the dialog on the opened screen.
    struct C { const char* name; int screen; int f; std::function<void(Common&)> fn; };
    C cs[] = {
        {"end", 7, 3, [](Common& s) { s.createHeader(); s.createNormalEndDialog(3, true); }},
        {"endlong", 7, 2, [](Common& s) { s.createHeader(); s.createNormalEndDialog(2, false); }},
        {"gameover", 7, 3, [](Common& s) { s.createHeader(); s.createGameOverDialog(2); }},
        {"retry", 7, 3, [](Common& s) { s.createHeader(); s.createRetryDialog(); }},
        {"clear", 7, 3, [](Common& s) { s.createClearDialog(); }},
        {"profile", 7, 3, [](Common& s) { s.createProfileDialog(3); }},
        {"tut0", 7, 1, [](Common& s) { s.createTutorial00(); }},
        {"tut1", 7, 1, [](Common& s) { s.createTutorial01(); }},
        {"notice", 6, 1, [](Common& s) { s.createHeader(); s.createFooter(); s.createTmeetNotice(); }},
        {"trueend", 6, 1, [](Common& s) { s.createTrueEndDialog(); }},
        {"review", 10, 1, [](Common& s) { s.createReviewDialog(); }},
        {"normal", 13, 1, [](Common& s) { s.createNormalDialog("ID請用半形英數字輸入", 23); }},
        {"help", 13, 1, [](Common& s) { s.createHelpDialog(); }},
        {"credit", 13, 1, [](Common& s) { s.createCreditDialog(); }},
        {"twitter", 13, 1, [](Common& s) { s.createOfficelTwitter(); }},
        {"thread_header", 7, 3, [this](Common& s) { s.createHeader(); set(state::keys::headerBackBadge, true); s.updateHeader(); }},
        {"home_footer", 8, 1, [](Common& s) { s.createFooter(); }},
    };
    for (auto& c : cs) { c.fn(open(c.screen, 9, c.f)); shot(c.name); }
    // The table shows the help dialog as it opens; this one is taken after two taps on btnRight,
    // with the button looked up again for the second.
    Common& s = open(13, 6, 1); s.createHelpDialog(); frames(20);
    tapAt(find("btnRight")); frames(5); tapAt(find("btnRight")); shot("help2");
}
}
