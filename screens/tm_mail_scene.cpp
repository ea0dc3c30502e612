#include "screens/tm_mail_scene.hpp"

TmMailScene::~TmMailScene() = default;

bool TmMailScene::setup() { return true; }

void TmMailScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }

std::shared_ptr<TlLayout> Common::getMailCell(std::string) { return nullptr; }
