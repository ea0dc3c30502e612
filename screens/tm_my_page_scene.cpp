#include "screens/tm_my_page_scene.hpp"

TmMyPageScene::~TmMyPageScene() = default;

bool TmMyPageScene::setup() { return true; }

void TmMyPageScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }
