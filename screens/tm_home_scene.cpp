#include "screens/tm_home_scene.hpp"

TmHomeScene::~TmHomeScene() = default;

bool TmHomeScene::setup() { return true; }

void TmHomeScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }

void Common::reloadHomePage() {}
void Common::sortHomeList() {}
