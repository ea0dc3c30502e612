// The player's own page: icon, name and id over the page laid out in "res/MyPageScene.csb", the
// music, effect and notice switches (stored at once), and the buttons that lead out of the
// game: help, profile, credits, sharing, the store review and the official account.
#include "screens/tm_my_page_scene.hpp"

#include <cstdio>
#include <functional>

#include "engine/layout_loader.hpp"
#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_button.hpp"
#include "services/app_share.hpp"
#include "services/language_switch.hpp"
#include "services/local_notification.hpp"
#include "services/open_url.hpp"
#include "sound/sounds.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"

using namespace state;

namespace {

const eng::Color3B kGrey{140, 140, 140};
// Acts when a tap on the button is released, after the tap sound.
void onTap(const eng::ButtonPtr& button, std::function<void()> action) {
    if (!button) return;
    button->setLeastTouchSize(kFingerTouch);
    button->addClickEventListener([action](eng::Widget*) {
        Sounds::playSE(20);
        action();
    });
}

void addPlayer(Common& screen, eng::Node& page) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "myicon_big_%02d.png", get(*screen.mStore, keys::userIcon));
    auto icon = eng::Sprite::createWithSpriteFrameName(frame);
    icon->setName("myIcon");
    icon->setAnchorPoint({0, 0.5f});
    icon->setPosition(50, page.getContentSize().height - 220);
    page.addChild(icon);
    auto name = screen.createWithFont(get(*screen.mStore, keys::userName), "res/font_bold.fnt", 33);
    name->setName("myName");
    name->setAnchorPoint({0, 0});
    name->setPosition(50, icon->getPositionY() - icon->getContentSize().height / 2 - 50);
    page.addChild(name);
    auto id = screen.createWithFont("@" + get(*screen.mStore, keys::userId), "res/font.fnt", 22);
    id->setName("myId");
    id->setAnchorPoint({0, 0});
    id->setColor(kGrey);
    id->setPosition(name->getPositionX() + name->getContentSize().width * 0.66f + 10, name->getPositionY() + 7);
    page.addChild(id);
}

// Music: off stops it at once; on starts the music of the screen showing.
void switchMusic(Common& screen, eng::Button& button) {
    bool on = !get(*screen.mStore, keys::bgmOn);
    if (!on) Sounds::stopBgm();
    set(*screen.mStore, keys::bgmOn, on);
    button.setBright(on);
    if (on) screen.setBgm();
    screen.mStore->flush();
}

void switchFlag(Common& screen, eng::Button& button, const Key<bool>& key) {
    bool on = !get(*screen.mStore, key);
    set(*screen.mStore, key, on);
    button.setBright(on);
    screen.mStore->flush();
    if (on && &key == &keys::noticeOn) LocalNotification::offer(true);
}

void wireSwitches(Common& screen, const eng::NodePtr& page) {
    auto sounds = eng::requireNode(page, "layoutSounds");
    struct Row {
        const char* name;
        const Key<bool>& key;
    };
    for (const Row& row : {Row{"btnBgm", keys::bgmOn}, Row{"btnSe", keys::seOn}, Row{"btnNotice", keys::noticeOn}}) {
        auto button = eng::requireButton(sounds, row.name);
        if (!button) continue;
        if (!get(*screen.mStore, row.key)) button->setBright(false);
        eng::Button* b = button.get();
        Common* self = &screen;
        const Key<bool>* key = &row.key;
        bool music = key == &keys::bgmOn;
        // The tap sound comes first, with the setting as it was.
        onTap(button, [self, b, key, music] { music ? switchMusic(*self, *b) : switchFlag(*self, *b, *key); });
    }
}

void wireServices(Common& screen, const eng::NodePtr& page) {
    Common* self = &screen;
    onTap(eng::requireButton(page, "btnHowTo"), [self] { self->createHelpDialog(); });
    onTap(eng::requireButton(page, "btnProfile"), [self] { self->createProfilePage(true); });
    onTap(eng::requireButton(page, "btnCredit"), [self] { self->createCreditDialog(); });
    std::string text = shareText(screen.mSettings);
    onTap(eng::requireButton(page, "btnTwitter"), [text] { ext::AppShare::showShareDialog(text.c_str(), 0, "shareimg.jpg"); });
    onTap(eng::requireButton(page, "btnLine"), [text] { ext::AppShare::showShareDialog(text.c_str(), 2, "shareimg.jpg"); });
    std::string package = packageName(screen.mSettings);
    onTap(eng::requireButton(page, "btnReview"), [package] { OpenUrl::showStorePage(package); });
    onTap(eng::requireButton(page, "btnOfficialTwitter"), [] { OpenUrl::showOfficialAccount(); });
}

// At the top right of the page's band, drawn as the profile button is, smaller: the other
// language, which takes over at once.
void addLanguageSwitch(eng::Node& page) {
    constexpr float kScale = 0.6f;
    auto button = eng::Button::create("btn_edit_profile.png", "btn_edit_profile_on.png", "",
                                      eng::TextureResType::Plist);
    button->setName("btnLanguage");
    button->setTitleText(LanguageSwitch::nameOf(LanguageSwitch::offered()));
    button->setTitleFontName("res/font_bold.fnt");
    button->setTitleFontSize(22 / kScale);
    button->setTitleColor({42, 169, 224});
    button->setScale(kScale);
    button->setAnchorPoint({1, 0.5f});
    button->setPosition(610, page.getContentSize().height - 100);
    onTap(button, [] { LanguageSwitch::to(LanguageSwitch::offered()); });
    page.addChild(button);
}

}  // namespace

TmMyPageScene::~TmMyPageScene() = default;

bool TmMyPageScene::setup() {
    createHeader();
    createFooter();
    auto page = eng::requireLayout("res/MyPageScene.csb");
    if (!page) return true;
    positionFillDefference(page);
    addPlayer(*this, *page);
    wireSwitches(*this, page);
    wireServices(*this, page);
    addLanguageSwitch(*page);
    eng::Size win = eng::Director::get().getVisibleSize();
    eng::log("Height:%f", win.height);
    eng::log("Height:%f", eng::Director::kDesignSize.height);
    eng::log("Height:%f", win.height / eng::Director::kDesignSize.height);
    addChild(page);
    return true;
}

void TmMyPageScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();
    // The official account is offered once, on the first visit after the tutorial.
    if (get(*mStore, keys::tutorialEnd) && !get(*mStore, keys::officialTwitter)) {
        createOfficelTwitter();
        set(*mStore, keys::officialTwitter, true);
        mStore->flush();
    }
}
