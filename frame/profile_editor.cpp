// The profile editor: the name, id and icon under which the player's posts appear. A layer over
// the opening (the first run) or over my page, never a screen of its own. An entry reaches
// mUserName / mUserId only when the player confirms it with the return key, and only OK stores.
//
//   building    createProfilePage and its boxes
//   entries     the four box callbacks, the id rule
//   choices     icon and OK
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/notification_center.hpp"
#include "engine/sprite.hpp"
#include "engine/typed_text.hpp"
#include "engine/ui_button.hpp"
#include "frame/common.hpp"
#include "services/google_analytics.hpp"
#include "sound/sounds.hpp"
#include "state/keys.hpp"
#include "state/language.hpp"
#include "state/node_tags.hpp"
#include "state/game_texts.hpp"

using namespace state;

namespace {

constexpr const char* kFile = "res/ProfileLayer.csb";
constexpr int kIcons = 6;
constexpr const char* kIdCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-1234567890";
constexpr const char* kDefaultId = "homu_homu";

struct BoxLook {
    int tag;
    int maxLength;
    eng::Vec2 anchor, position;
    std::string placeholder;
};

std::shared_ptr<eng::TextField> makeBox(const BoxLook& look, const std::string& text, eng::TextFieldDelegate* delegate) {
    auto box = eng::TextField::create({270, 56}, "textbox.png");
    box->setTag(look.tag);
    box->setFontName("res/font.fnt");
    box->setFontSize(23);
    box->setTextColor({30, 30, 30});
    box->setPlaceholder(look.placeholder);
    box->setPlaceholderColor({166, 166, 166});
    box->setMaxLength(look.maxLength);
    box->setReturnType(eng::TextField::ReturnType::Done);
    box->setText(text);
    box->setAnchorPoint(look.anchor);
    box->setPosition(look.position);
    box->setDelegate(delegate);
    box->setLeastTouchSize(kFingerTouch);
    return box;
}

// The length of a UTF-8 character from its first byte.
size_t leadLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead <= 0xEF) return 3;
    return 4;
}

bool isIdCharacter(const std::string& c) {
    return c.size() == 1 && c[0] != '\0' && std::strchr(kIdCharacters, c[0]) != nullptr;
}

void track(const std::string& label) {
    ext::GoogleAnalytics::trackEvent("ユーザ情報", "変更", label.c_str());
}

}  // namespace

// ---------------------------------------------------------------- building

namespace {

// The six icons; the mark rings the one chosen, which only OK stores.
void addIconChoice(Common& s, const eng::NodePtr& bg) {
    auto mark = eng::Sprite::createWithSpriteFrameName("myicon_batch.png");
    mark->setName("spriteIconMark");
    mark->setAnchorPoint({0.5f, 0.5f});
    std::weak_ptr<eng::Sprite> weakMark = mark;
    for (int i = 0; i < kIcons; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "btnIcon%02d", i);
        auto button = eng::requireButton(bg, name);
        if (!button) continue;
        button->addClickEventListener([&s, weakMark, n = i + 1](eng::Widget* tapped) {
            Sounds::playSE(20);
            s.mUserIcon = n;
            if (auto m = weakMark.lock()) m->setPosition(tapped->getPosition());
        });
        if (s.mUserIcon == i + 1) {
            mark->setPosition(button->getPosition());
            bg->addChild(mark);
        }
    }
}

// A Chinese keyboard types an id in full width (ｈｏｍｕ１２): the same letters in half width.
std::string halfWidth(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        size_t length = std::min(leadLength(static_cast<unsigned char>(text[at])), text.size() - at);
        // U+FF01-FF5E, the full-width forms of ! to ~: EF BC 81-BF, EF BD 80-9E
        const auto* c = reinterpret_cast<const unsigned char*>(text.data() + at);
        if (length == 3 && c[0] == 0xEF && ((c[1] == 0xBC && c[2] >= 0x81) || (c[1] == 0xBD && c[2] <= 0x9E)))
            out += char(0x21 + (c[1] == 0xBC ? c[2] - 0x81 : c[2] - 0x80 + 0x3F));
        else
            out.append(text, at, length);
        at += length;
    }
    return out;
}

// OK: the working values are stored, the opening is told, and my page is built afresh.
void saveProfile(Common& s, const eng::NodePtr& layer, bool fromMyPage) {
    Sounds::playSE(20);
    set(*s.mStore, keys::userName, s.mUserName);
    set(*s.mStore, keys::userId, s.mUserId);
    set(*s.mStore, keys::userIcon, s.mUserIcon);
    s.mStore->flush();
    track("ID:" + s.mUserId);
    track("名前:" + s.mUserName);
    eng::NotificationCenter::get().post("profile_setting_end");
    s.hideDialog(layer);
    if (fromMyPage) Common::changeScreen(kScreenMyPage, eng::Transition::slideInL(0.1f));
}

}  // namespace

void Common::createProfilePage(bool fromMyPage) {
    auto layer = loadDialog(kFile, nullptr);
    if (!layer) return;
    auto bg = eng::requireNode(layer, "bg");
    if (GameManager::getInstance()->mScreenType == kScreenMyPage)
        if (auto alert = eng::requireNode(bg, "labelAlert")) alert->setVisible(false);
    mUserName = get(*mStore, keys::userName);
    auto name = makeBox({tags::kNameBox, 7, {1, 0}, {315, 951}, state::gameText("profile_editor.name_box")}, mUserName, this);
    name->setSelectedOnFocus(isDefaultUserName(mUserName));  // the first letter typed replaces it
    bg->addChild(name);
    mUserId = get(*mStore, keys::userId);
    auto id = makeBox({tags::kIdBox, 10, {0, 0}, {326, 951}, "ID"}, mUserId, this);
    id->setLatinKeyboard(true);
    id->setSelectedOnFocus(mUserId == kDefaultId);
    bg->addChild(id);
    mUserIcon = get(*mStore, keys::userIcon);
    addIconChoice(*this, bg);
    std::weak_ptr<eng::Node> weakLayer = layer;
    if (auto ok = eng::requireButton(bg, "btnOk")) {
        std::weak_ptr<eng::TextField> weakId = id;
        ok->addClickEventListener([this, weakLayer, weakId, fromMyPage](eng::Widget* tapped) {
            // An id the rule refuses is still in its box, to be mended: it is said again, and
            // nothing is stored until it is.
            if (auto box = weakId.lock(); box && !checkTextValidate(box->getText())) {
                Sounds::playSE(20);
                createNormalDialog(state::gameText("profile_editor.id_refused"), 23);
                return;
            }
            tapped->setTouchEnabled(false);  // the layer is closing: one save only
            saveProfile(*this, weakLayer.lock(), fromMyPage);
        });
    }
    showDialog(layer);
}

// ---------------------------------------------------------------- entries

void Common::editingDidBegin(eng::TextField* field) { eng::log("editing began: %s", field->getText().c_str()); }
void Common::editingDidEnd(eng::TextField* field) { eng::log("editing ended: %s", field->getText().c_str()); }
void Common::textChanged(eng::TextField* field, const std::string&) {
    eng::log("text changed: %s", field->getText().c_str());
}

// Any name is taken (one of blanks only as the empty name); an id in full-width letters in half
// width, and only by the rule: a refused one stays in its box to be mended, the player told.
void Common::editingReturn(eng::TextField* field) {
    const std::string& text = field->getText();
    eng::log("return: tag %d, %s", field->getTag(), text.c_str());
    if (field->getTag() == tags::kNameBox) {
        // A name that shows nothing is an empty name, not a hidden one.
        if (!eng::hasVisibleCharacter(text)) field->setText("");
        mUserName = field->getText();
    } else if (field->getTag() == tags::kIdBox) {
        std::string id = halfWidth(text);
        if (id != text) field->setText(id);
        if (checkTextValidate(id)) mUserId = id;
        else createNormalDialog(state::gameText("profile_editor.id_refused"), 23);
    }
}

// Not empty, and every character one of the 64 of kIdCharacters.
bool Common::checkTextValidate(const std::string& text) {
    if (text.empty()) return false;
    for (size_t at = 0; at < text.size();) {
        size_t length = std::min(leadLength(static_cast<unsigned char>(text[at])), text.size() - at);
        std::string c = text.substr(at, length);
        eng::log("leads:%s", c.c_str());
        if (!isIdCharacter(c)) return false;
        at += length;
    }
    return true;
}
