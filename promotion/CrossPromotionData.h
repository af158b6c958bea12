#pragma once
// The catalogue: the games last received from the service with their campaign, the promoted games
// the player opened, and the icon download stamps. Kept in "sdkorv_crossp.sav" in the writable
// directory (base64 of a compact JSON object), saved after every change and read on first use.
//
// File members: "lastTsReload" (number), "currentCampaignId" (int), "gamesVector" (objects with
// "id", "timestampOfCreated", "timestampOfLastModified" (decimal texts), "gameName",
// "packageId", "packageIosId", "token", "defaultLinkShare", "iconFilePath", "campaignId"),
// "gamesClickedVector" (ints), "gamesImageInfos" (objects with "_gameId" and
// "_lastTimeDownloadIcon" (decimal text)). The 64-bit times travel as text because the JSON
// conversion keeps only 32-bit integers; the reload time comes back narrowed to a float.
//
// A file that cannot be decoded or parsed, lacks one of those members, or is larger than any
// capped service reply can make it (four times NetworkManager::MAX_REPLY_BYTES), is taken as no
// file at all (a reload is due, the list is empty) and is replaced at the next save.
//
// A singleton created and loaded on first use and never destroyed. Main thread only.

#include "promotion/CrossPromotionImageLoadedInfo.h"
#include "promotion/GameInfo.h"
#include "promotion/GameListInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SDKOrv
{

class CrossPromotionData
{
  public:
    static constexpr double RELOAD_INTERVAL_SECONDS = 43200.0; // 12 hours

    static CrossPromotionData* getInstance();
    virtual ~CrossPromotionData() = default;

    // Copies of the fields. The reload time is in seconds since the Unix epoch (0: never).
    virtual double getLastTsReload();
    virtual int getCurrentCampaignId();
    virtual GameListInfo getGameListInfo();
    virtual std::vector<CrossPromotionImageLoadedInfo> getGamesImageInfos();
    virtual std::vector<int> getGamesIdClicked();

    // Reads the file. Without a usable file: reload time 0 and no games; the campaign, clicked
    // ids and stamps stay as they are.
    void load();
    // Replaces the file (atomically); a failed write is logged by the file layer.
    void save();

    // A list just received, its campaign; the reload time becomes now; saves.
    void setNewDataAfterReloadFromSV(const GameListInfo& list, int campaignId);
    // True when never loaded, in debug mode, or when more than 12 hours have passed.
    bool checkCanReloadDataFromSv();
    // The first listed game not yet opened; once as many ids were clicked as there are games, the
    // clicked ids are forgotten (in memory) and the first game comes back. The empty record when
    // the list is empty.
    GameInfo getNextGameInfoToShowInList();
    // Appends the id (repeats allowed); saves.
    void setGameClicked(int gameId);
    // Records the icon stamp of a game (one record per game, the latest stamp); saves.
    void flagDownloadedIcon(int64_t gameId, int64_t stamp);
    // The game's icon stamp, 0 when none.
    int64_t getDownloadedIconLastTimeModified(int64_t gameId);

    // Writable directory + "sdkorv_crossp.sav".
    static std::string getFilePath();

    // For tests only: the wall clock in seconds (empty restores the system clock), and forgetting
    // the singleton so that the next getInstance() loads the file again.
    static void setClockForTests(std::function<double()> clock);
    static void resetForTests();

  protected:
    CrossPromotionData() = default;

  private:
    static double now();

    double lastTsReload_ = 0.0;
    int currentCampaignId_ = 0;
    GameListInfo games_;
    std::vector<CrossPromotionImageLoadedInfo> imageInfos_;
    std::vector<int> clickedIds_;
};

} // namespace SDKOrv
