/*
 * Fills a game from one JSON value, inherited fields first and then its own.
 */
#include "promotion/GameInfo.h"

#include "promotion/JSONFieldConstant.h"

#include <rapidjson/document.h>

namespace SDKOrv
{

void GameInfo::updateInfoByValue(const rapidjson::Value& json)
{
    // The id and both timestamps are inherited, so without this call they would not be read and
    // the game would keep its former ones.
    BaseItem::updateInfoByValue(json);
    json_detail::readText(json, JSONFieldConstant::GAME_NAME, gameName);
    json_detail::readText(json, JSONFieldConstant::PACKAGE_ID, packageId);
    json_detail::readText(json, JSONFieldConstant::PACKAGE_IOS_ID, packageIosId);
    json_detail::readText(json, JSONFieldConstant::DEFAULT_LINK_SHARE, defaultLinkShare);
    json_detail::readText(json, JSONFieldConstant::ICON_FILE_PATH, iconFilePath);
    json_detail::readText(json, JSONFieldConstant::TOKEN, token);
    json_detail::readInt64(json, JSONFieldConstant::CAMPAIGN_ID, campaignId);
}

} // namespace SDKOrv
