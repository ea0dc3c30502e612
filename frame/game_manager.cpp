#include "frame/game_manager.hpp"

GameManager* GameManager::getInstance() {
    static GameManager* instance = new GameManager();  // lives for the whole process
    return instance;
}
