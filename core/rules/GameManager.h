#pragma once
// Which game is being played: mode, package and level. Process-wide, created on first use, never
// destroyed. Main thread only. Package and level are kept for the modes that would use them.

#include "core/rules/GameMode.h"

class GameManager
{
  public:
    static GameManager* getInstance();

    virtual GameMode getCurrentGameMode();
    virtual void setCurrentGameMode(GameMode mode);
    virtual int getCurrentPackage();
    virtual void setCurrentPackage(int package);
    virtual int getCurrentLevel();
    virtual void setCurrentLevel(int level);

  protected:
    GameManager() = default;
    virtual ~GameManager() = default;

  private:
    GameMode currentGameMode = GameMode::Classic;
    int currentPackage = 0;
    int currentLevel = 0;
};
