#include "screens/tm_talk_scene.hpp"

#include "engine/director.hpp"

namespace {
constexpr float kHeaderHeight = 116;
constexpr float kFooterHeight = 100;
}  // namespace

TmTalkScene::~TmTalkScene() = default;

bool TmTalkScene::setup() {
    eng::Size screen = eng::Director::get().getVisibleSize();
    mListVisibleHeight = screen.height - kHeaderHeight - kFooterHeight;
    createMainList(screen.height - kHeaderHeight, mListVisibleHeight);
    reloadTalkList();
    createHeader();
    createFooter();
    // The list hangs from the header as drawn, which may be taller than the 116 it starts under.
    fitMainListUnderHeader(mFooter ? mFooter->getContentSize().height : kFooterHeight);
    return true;
}

void TmTalkScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }
