/*
 * Rebuilds the list of games from a reply's payload, keeping the array's order.
 */
#include "promotion/GameListInfo.h"

#include "promotion/JSONFieldConstant.h"

#include <rapidjson/document.h>

namespace SDKOrv
{

void GameListInfo::updateInfoByValue(const rapidjson::Value& payload)
{
    // Cleared before the checks, so an unusable payload cannot leave the previous games in place.
    games.clear();
    if (!payload.IsObject())
        return;
    const auto member = payload.FindMember(JSONFieldConstant::MEMBER);
    if (member == payload.MemberEnd() || !member->value.IsArray())
        return;
    for (const rapidjson::Value& element : member->value.GetArray())
    {
        GameInfo game;
        game.updateInfoByValue(element);
        games.push_back(std::move(game));
    }
}

} // namespace SDKOrv
