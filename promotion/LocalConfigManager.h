#pragma once
// The cross-promotion client's settings: the game token (sent with every request), the debug flag
// (the catalogue is then fetched at every opportunity), a campaign id offered to callers, and the
// platform id (always 1). A singleton created on first use and never destroyed. Main thread only.

#include <string>

namespace SDKOrv
{

class LocalConfigManager
{
  public:
    static LocalConfigManager* getInstance();
    virtual ~LocalConfigManager() = default;

    // Empty until init().
    virtual std::string getGameToken();
    virtual void setGameToken(std::string gameToken);
    virtual bool getIsDebug();
    virtual void setIsDebug(bool isDebug);
    // Nothing in the game reads it (the catalogue holds the campaign in use).
    virtual int getCurrentCampaignId();
    virtual void setCurrentCampaignId(int campaignId);
    // 1: this build's platform; there is no setter.
    virtual int getPlatformId();

  protected:
    LocalConfigManager() = default;

  private:
    std::string gameToken_;
    bool isDebug_ = false;
    int currentCampaignId_ = 0;
    int platformId_ = 1;
};

} // namespace SDKOrv
