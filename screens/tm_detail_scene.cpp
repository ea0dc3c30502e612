#include "screens/tm_detail_scene.hpp"

TmDetailScene::~TmDetailScene() = default;

bool TmDetailScene::setup() { return true; }

void TmDetailScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }
