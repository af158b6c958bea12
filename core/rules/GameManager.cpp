/*
 * Hands out one shared object whose setters store values unchecked and notify nobody, so a change
 * shows only at the next getter call; until set, mode is Classic and both numbers are 0.
 */
#include "core/rules/GameManager.h"

GameManager* GameManager::getInstance()
{
    // Never destroyed: screens may still read it while the process winds down.
    static GameManager* instance = new GameManager();
    return instance;
}

GameMode GameManager::getCurrentGameMode()
{
    return currentGameMode;
}

void GameManager::setCurrentGameMode(GameMode mode)
{
    currentGameMode = mode;
}

int GameManager::getCurrentPackage()
{
    return currentPackage;
}

void GameManager::setCurrentPackage(int package)
{
    currentPackage = package;
}

int GameManager::getCurrentLevel()
{
    return currentLevel;
}

void GameManager::setCurrentLevel(int level)
{
    currentLevel = level;
}
