#pragma once
// The download stamp of one game's icon: the game's last-modified time when its icon was last
// downloaded (not a clock reading). Plain data; any thread.

#include <cstdint>

namespace SDKOrv
{

class CrossPromotionImageLoadedInfo
{
  public:
    virtual ~CrossPromotionImageLoadedInfo() = default;

    virtual long getGameId() const
    {
        return gameId_;
    }
    virtual void setGameId(long gameId)
    {
        gameId_ = gameId;
    }
    virtual long long getLastTimeDownloadIcon() const
    {
        return lastTimeDownloadIcon_;
    }
    virtual void setLastTimeDownloadIcon(long long stamp)
    {
        lastTimeDownloadIcon_ = stamp;
    }

  private:
    long gameId_ = 0;
    long long lastTimeDownloadIcon_ = 0;
};

} // namespace SDKOrv
