#pragma once
// One promoted game as the service describes it. A game with id 0 and empty texts is the empty
// record: no game at all. Plain data; any thread.

#include "promotion/BaseItem.h"

#include <string>

namespace SDKOrv
{

class GameInfo : public BaseItem
{
  public:
    // BaseItem's fields, then each text and "campaign_id" whose member is present (a text member
    // of another type is passed over).
    void updateInfoByValue(const rapidjson::Value& json) override;

    std::string gameName;         // kept, not shown
    std::string packageId;        // kept, not used
    std::string packageIosId;     // kept, not used
    std::string defaultLinkShare; // opened when the player taps the game
    std::string iconFilePath;     // the URL of the game's icon
    std::string token;            // kept, not used
    int64_t campaignId = 0;       // kept, not used (requests use the catalogue's campaign)
};

} // namespace SDKOrv
