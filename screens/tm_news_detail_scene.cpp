#include "screens/tm_news_detail_scene.hpp"

TmNewsDetailScene::~TmNewsDetailScene() = default;

bool TmNewsDetailScene::setup() { return true; }

void TmNewsDetailScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }
