/*
 * Keeps the client's settings in one shared object: SDKOrv::init() writes the token and debug
 * flag, and NetworkManager reads the token and platform id for each request.
 */
#include "promotion/LocalConfigManager.h"

#include <utility>

namespace SDKOrv
{

LocalConfigManager* LocalConfigManager::getInstance()
{
    // The heap object is not deleted, so it stays usable during static destruction.
    static LocalConfigManager* instance = new LocalConfigManager();
    return instance;
}

std::string LocalConfigManager::getGameToken()
{
    return gameToken_;
}

void LocalConfigManager::setGameToken(std::string gameToken)
{
    gameToken_ = std::move(gameToken);
}

bool LocalConfigManager::getIsDebug()
{
    return isDebug_;
}

void LocalConfigManager::setIsDebug(bool isDebug)
{
    isDebug_ = isDebug;
}

int LocalConfigManager::getCurrentCampaignId()
{
    return currentCampaignId_;
}

void LocalConfigManager::setCurrentCampaignId(int campaignId)
{
    currentCampaignId_ = campaignId;
}

int LocalConfigManager::getPlatformId()
{
    return platformId_;
}

} // namespace SDKOrv
