#include "screens/tm_news_scene.hpp"

TmNewsScene::~TmNewsScene() = default;

bool TmNewsScene::setup() { return true; }

void TmNewsScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }
