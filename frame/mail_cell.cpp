// The mail cell: one chat bubble of follower 6's mail thread, the follower's on the left under its
// icon, the player's on the right in blue. The mail screen draws its thread with it, and so do the
// pick, the answer and the take-back of a reply while the mail shows (frame/reply_bar.cpp,
// frame/follower_release.cpp): a cell renderer of the frame, like getTimeLineCell.
#include <algorithm>
#include <cstdio>

#include "engine/draw_node.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/common.hpp"
#include "frame/tl_layout.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/game_texts.hpp"

using namespace state;

namespace {

const eng::Color3B kGrey{140, 140, 140};
const eng::Color4B kFollowerBubble{229, 229, 229, 255};
const eng::Color4B kPlayerBubble{61, 148, 241, 255};
constexpr int kMailFollower = 6;
constexpr int kUndeliveredBranch = 9;  // the choice set whose replies no longer reach the follower
constexpr float kDeliveredGauge = 60;
constexpr float kGaugeRoom = 82;  // the fire gauge's column at the right, over the list

GameManager& gm() { return *GameManager::getInstance(); }

float winWidth() { return eng::Director::get().getVisibleSize().width; }

// The red mark at the right edge beside a reply that was not delivered.
eng::SpritePtr makeFailureMark() {
    auto mark = eng::Sprite::createWithSpriteFrameName("batch.png");
    mark->setName("mailFailMark");
    mark->setAnchorPoint({1, 0});
    auto bang = eng::Sprite::createWithSpriteFrameName("batch_bikkurimark.png");
    bang->setAnchorPoint({0.5f, 0.5f});
    eng::Size s = mark->getContentSize();
    bang->setPosition(s.width / 2, s.height / 2);
    mark->addChild(bang);
    return mark;
}

// The follower's icon; a tap opens its home page.
eng::SpritePtr makeMailIcon() {
    char frame[32];
    std::snprintf(frame, sizeof frame, "tmitter_icon_%02d.png", kMailFollower);
    auto icon = eng::Sprite::createWithSpriteFrameName(frame);
    icon->setAnchorPoint({0, 0});
    eng::Size size = icon->getContentSize();
    auto hit = eng::Button::create("res/white.png");
    eng::Size pic = hit->getContentSize();
    if (pic.width > 0 && pic.height > 0) hit->setScale(size.width / pic.width, size.height / pic.height);
    hit->setName("iconHit");
    hit->setOpacity(0);
    hit->setColor(eng::Color3B::black());
    hit->setAnchorPoint({0.5f, 0.5f});
    hit->setPosition(size.width / 2, size.height / 2);
    hit->addTouchEventListener([](eng::Widget*, eng::Widget::TouchEventType type) {
        if (type != eng::Widget::TouchEventType::Ended) return;
        gm().mFollowerId = kMailFollower;
        Common::changeScreen(kScreenHome, eng::Transition::moveInR(0.3f));
    });
    icon->addChild(hit);
    return icon;
}

// Who wrote a mail line and what it says.
struct MailLine {
    const eng::Value* entry = &eng::Value::null();
    int sender = 0;  // 6 the follower, 0 the player
    bool undelivered = false;
};

MailLine readMailLine(const Common& screen, const std::string& code) {
    int f = getCharaId(code), b = getBranchId(code), i = getTmeetIndex(code);
    MailLine line;
    if (getClassId(code) == kClassThread) {
        line.entry = &threadPost(screen.mSettings, f, i);
        line.sender = f;
        return line;
    }
    line.entry = &choice(screen.mSettings, f, b, i);
    line.undelivered = gm().mScreenType == kScreenMail && b == kUndeliveredBranch &&
                       get(*screen.mStore, keys::followerFireGauge(f)) < kDeliveredGauge;
    return line;
}

eng::LabelPtr makeMessage(Common& screen, const eng::Value& entry, bool player) {
    std::string text = entry["tmeet"].asString();
    text = Common::strReplace(text, "[ID]", get(*screen.mStore, keys::userId));
    text = Common::strReplace(text, "[NAME]", get(*screen.mStore, keys::userName));
    auto label = screen.createWithFont(text, "res/font.fnt", 22);
    label->setName("mailText");
    label->setMaxLineWidth(350 / label->getScaleX());
    label->setAlignment(eng::TextHAlignment::Left);
    label->setAnchorPoint({0, 0});
    label->setPosition(10, 10);
    label->setLineHeight(float(screen.getLineHeight(23)));
    screen.setLabelHeight(label, 22);
    if (player) label->setColor(eng::Color3B::white());
    return label;
}

eng::LabelPtr makeDateLine(Common& screen, const std::string& text) {
    auto date = screen.createWithFont(text, "res/font.fnt", 20);
    date->setName("mailDate");
    date->setAlignment(eng::TextHAlignment::Left);
    date->setColor(kGrey);
    screen.setLabelHeight(date, 20);
    return date;
}

// The bubble of one mail with its tail, the message inside, and the date line under it.
struct MailBubble {
    Common* screen;
    TlLayout* cell;
    eng::LabelPtr date, message;
    bool player, undelivered;
    std::shared_ptr<eng::DrawNode> box;
    float w = 0, h = 0;

    void make() {
        w = message->getContentSize().width * message->getScaleX() + 20;
        h = message->getContentSize().height + 20;
        box = screen->getDrawBox({w, h}, 15, player ? kPlayerBubble : kFollowerBubble);
        box->setName("mailBubble");
        box->setContentSize({w, h});
        box->setAnchorPoint({0, 0});
    }
    void finish(const char* tailFrame, eng::Vec2 tailAnchor, eng::Vec2 tailAt) {
        auto tail = eng::Sprite::createWithSpriteFrameName(tailFrame);
        tail->setAnchorPoint(tailAnchor);
        tail->setPosition(tailAt);
        cell->addChild(date);
        cell->addChild(box);
        box->addChild(tail);
        box->addChild(message);
    }
    // The player's mail, at the right edge left of the fire gauge; one not delivered leaves room for
    // its mark. Its height.
    float placeRight() {
        make();
        float width = cell->getContentSize().width - kGaugeRoom, dateHeight = date->getContentSize().height;
        box->setPosition(width - (w + (undelivered ? 60 : 30)), dateHeight + 5);
        if (undelivered) {
            auto mark = makeFailureMark();
            mark->setPosition(width - 9, dateHeight + 8);
            cell->addChild(mark);
        }
        date->setAnchorPoint({1, 0});
        date->setPosition(box->getPositionX() + w - 5, 0);
        finish("mail_hukidasi.png", {0, 0}, {w, 10});
        return h;
    }
    // The follower's mail, beside its icon; never lower than the icon. Its height.
    float placeLeft() {
        make();
        auto icon = makeMailIcon();
        icon->setPosition(15, date->getContentSize().height);
        cell->addChild(icon);
        box->setPosition(icon->getContentSize().width + 30 + 5, date->getContentSize().height + 5);
        date->setAnchorPoint({0, 0});
        date->setPosition(box->getPositionX(), 0);
        finish("mail_hukidasi2.png", {1, 0}, {0, 10});
        return std::max(h, icon->getContentSize().height);
    }
};

float listHeight(const Common& screen) {
    float sum = 0;
    if (!screen.mMainList) return sum;
    for (auto& item : screen.mMainList->getItems())
        if (auto cell = std::dynamic_pointer_cast<TlLayout>(item)) sum += cell->mHeight;
    return sum;
}

}  // namespace

std::shared_ptr<TlLayout> Common::getMailCell(std::string code) {
    MailLine line = readMailLine(*this, code);
    bool player = line.sender == 0;
    float width = winWidth(), y = listHeight(*this);
    auto cell = TlLayout::create();
    cell->setContentSize({width, 0});
    cell->setAnchorPoint({0.5f, 1});
    auto date = makeDateLine(*this, line.undelivered ? state::gameText("mail.undelivered") : getTlDate(code));
    auto message = makeMessage(*this, *line.entry, player);
    MailBubble bubble{this, cell.get(), date, message, player, line.undelivered, nullptr};
    float h = player ? bubble.placeRight() : bubble.placeLeft();

    float cellHeight = h + date->getContentSize().height + 25;
    cell->setContentSize({width, cellHeight});
    if (mMainList) mMainList->setInnerContainerSize({mMainList->getInnerContainerSize().width, y + cellHeight});
    mListHeight = y + cellHeight;
    cell->mTmeetCode = code;
    cell->mCharaId = line.sender;
    cell->mClassId = getClassId(code);
    cell->mBranchId = getBranchId(code);
    cell->mTmeetIndex = getTmeetIndex(code);
    cell->mPostSec = int(getTmeetPostSec(code));
    cell->mHeight = cellHeight;
    return cell;
}
