/*
 * Seeds the shared settings; the token starts empty, so requests built earlier carry no gameToken.
 */
#include "promotion/SDKOrv.h"

#include "promotion/LocalConfigManager.h"

namespace SDKOrv
{

void init(const std::string& gameToken, bool isDebug)
{
    LocalConfigManager* config = LocalConfigManager::getInstance();
    config->setGameToken(gameToken);
    config->setIsDebug(isDebug);
}

} // namespace SDKOrv
