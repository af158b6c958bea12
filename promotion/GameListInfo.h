#pragma once
// The games of one reply of the service, in the service's order. Plain data; any thread.

#include "promotion/GameInfo.h"

#include <vector>

namespace SDKOrv
{

class GameListInfo
{
  public:
    virtual ~GameListInfo() = default;

    // Replaces the list by the elements of the payload's "member" array, each read into a fresh
    // game. A payload that is not an object, or whose "member" is missing or not an array, gives
    // the empty list; elements that are not objects give empty games.
    virtual void updateInfoByValue(const rapidjson::Value& payload);

    std::vector<GameInfo> games;
};

} // namespace SDKOrv
