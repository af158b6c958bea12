/*
 * Keeps the promotion catalogue in memory as one shared object and mirrors it to an encoded file.
 * The first getInstance() runs load(), which decodes the file, checks its whole structure and only
 * then fills the fields; the setters change those fields and rewrite the complete file through
 * save(). DownloadImageManager uses the icon stamps held here to decide whether a saved icon still
 * matches its game. The helpers at the top define what a valid file looks like, so they, load()
 * and save() must agree on member names and value types.
 */
#include "promotion/CrossPromotionData.h"

#include "engine/base/Value.h"
#include "engine/io/FileUtils.h"
#include "promotion/LocalConfigManager.h"
#include "promotion/NetworkManager.h"
#include "promotion/ValueJSON.h"
#include "storage/UserDefaultEnc.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

namespace SDKOrv
{

namespace
{

constexpr const char* FILE_NAME = "sdkorv_crossp.sav";

CrossPromotionData* instance = nullptr;
// Lives outside the singleton, so resetForTests() leaves an installed clock in place.
std::function<double()> testClock;

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using Type = Value::Type;

// Accepts each numeric type, so the check doesn't depend on which one the parser chose for a
// number. Digits stored as text don't pass.
bool isNumber(const Value& v)
{
    return v.getType() == Type::BYTE || v.getType() == Type::INTEGER || v.getType() == Type::UNSIGNED ||
           v.getType() == Type::FLOAT || v.getType() == Type::DOUBLE;
}

// Gives a pointer into the map itself, valid only while that map lives and the entry stays in it.
// Null means the name is absent.
const Value* find(const ValueMap& map, const char* name)
{
    const auto found = map.find(name);
    return found != map.end() ? &found->second : nullptr;
}

// A missing member and one of the wrong type both give false, so callers need no separate presence
// test.
bool has(const ValueMap& map, const char* name, bool (*check)(const Value&))
{
    const Value* v = find(map, name);
    return v != nullptr && check(*v);
}

bool isText(const Value& v)
{
    return v.getType() == Type::STRING;
}

bool isVector(const Value& v)
{
    return v.getType() == Type::VECTOR;
}

// The 64-bit times are decimal texts, read as atoll reads them.
int64_t decimal(const Value& v)
{
    // Malformed text doesn't fail the load: "12ab" gives 12, "abc" gives 0, and a number beyond 64
    // bits is clamped to the nearest limit.
    return std::strtoll(v.asString().c_str(), nullptr, 10);
}

std::string decimalText(int64_t number)
{
    return std::to_string(static_cast<long long>(number)); // what "%lld" writes
}

bool isGameRecord(const Value& v)
{
    // The type test has to come before asValueMap(), since list elements reach this check with any
    // type.
    if (v.getType() != Type::MAP)
        return false;
    const ValueMap& game = v.asValueMap();
    return has(game, "id", isNumber) && has(game, "timestampOfCreated", isText) &&
           has(game, "timestampOfLastModified", isText) && has(game, "gameName", isText) &&
           has(game, "packageId", isText) && has(game, "packageIosId", isText) && has(game, "token", isText) &&
           has(game, "defaultLinkShare", isText) && has(game, "iconFilePath", isText) &&
           has(game, "campaignId", isNumber);
}

bool isStampRecord(const Value& v)
{
    if (v.getType() != Type::MAP)
        return false;
    const ValueMap& stamp = v.asValueMap();
    return has(stamp, "_gameId", isNumber) && has(stamp, "_lastTimeDownloadIcon", isText);
}

// Whether the decoded root holds a whole catalogue (see the header): anything less counts as no
// file, so that the client never works from half a catalogue.
bool isWholeCatalogue(const ValueMap& root)
{
    // Must run before the dereferences below, which rely on these members being present. The image
    // infos are tested for presence only, because their value may also be null.
    if (!has(root, "lastTsReload", isNumber) || !has(root, "gamesVector", isVector) ||
        !has(root, "gamesClickedVector", isVector) || find(root, "gamesImageInfos") == nullptr)
        return false;
    // The one optional member: a file without it is still whole, but a value that isn't a number
    // rejects the file.
    if (const Value* campaign = find(root, "currentCampaignId"); campaign != nullptr && !isNumber(*campaign))
        return false;
    const ValueVector& games = find(root, "gamesVector")->asValueVector();
    const ValueVector& clicked = find(root, "gamesClickedVector")->asValueVector();
    const Value& stamps = *find(root, "gamesImageInfos");
    // A null value passes here and is then read through asValueVector(), both below and in load(),
    // so the two places rely on that call accepting null.
    if (!stamps.isNull() && !isVector(stamps))
        return false;
    // Empty lists pass, since all_of is true for an empty range. One bad element rejects the
    // entire file rather than being dropped.
    return std::all_of(games.begin(), games.end(), isGameRecord) &&
           std::all_of(clicked.begin(), clicked.end(), isNumber) &&
           std::all_of(stamps.asValueVector().begin(), stamps.asValueVector().end(), isStampRecord);
}

// Service replies are capped, so no list they bring makes a file a quarter of this size (the
// stored members are about as long as the reply's, and base64 adds a third). A larger file comes
// from before the cap; reading it would cost every start a long frame, so it counts as no file.
constexpr uintmax_t MAX_FILE_BYTES = 4 * NetworkManager::MAX_REPLY_BYTES;

bool isWithinSizeBound(const std::string& path)
{
    std::error_code error;
    // The error_code overload reports a failure instead of throwing; a size that can't be read
    // then counts as out of bounds.
    const uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size <= MAX_FILE_BYTES;
}

} // namespace

CrossPromotionData* CrossPromotionData::getInstance()
{
    if (instance == nullptr)
    {
        instance = new CrossPromotionData();
        instance->load();
    }
    return instance;
}

void CrossPromotionData::resetForTests()
{
    // Pointers obtained earlier from getInstance() dangle after this. Clearing the variable is
    // what makes the next call build and load a new object.
    delete instance;
    instance = nullptr;
}

void CrossPromotionData::setClockForTests(std::function<double()> clock)
{
    testClock = std::move(clock);
}

double CrossPromotionData::now()
{
    if (testClock)
        return testClock();
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

std::string CrossPromotionData::getFilePath()
{
    return engine::FileUtils::getInstance().getWritablePath() + FILE_NAME;
}

double CrossPromotionData::getLastTsReload()
{
    return lastTsReload_;
}

int CrossPromotionData::getCurrentCampaignId()
{
    return currentCampaignId_;
}

GameListInfo CrossPromotionData::getGameListInfo()
{
    return games_;
}

std::vector<CrossPromotionImageLoadedInfo> CrossPromotionData::getGamesImageInfos()
{
    return imageInfos_;
}

std::vector<int> CrossPromotionData::getGamesIdClicked()
{
    return clickedIds_;
}

void CrossPromotionData::load()
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string path = getFilePath();
    // Filled only once the decoded map has passed the full check, so no field is touched by a file
    // that later proves incomplete.
    std::optional<ValueMap> root;
    if (files.isFileExist(path) && isWithinSizeBound(path))
    {
        ValueMap decoded = getValueMapFromString(UserDefaultEnc::decrypteData(files.getStringFromFile(path)));
        if (isWholeCatalogue(decoded))
            root = std::move(decoded);
    }
    if (!root)
    {
        // Zero is the value checkCanReloadDataFromSv() reads as "never loaded", so an unusable
        // file leads to a new request.
        lastTsReload_ = 0.0;
        games_.games.clear();
        return;
    }

    // From here on the results of find() are dereferenced without null tests, because
    // isWholeCatalogue() has vouched for each required member. A new member read here needs a
    // matching check there.
    lastTsReload_ = find(*root, "lastTsReload")->asDouble();
    // When the file has no campaign, the value already in memory stays.
    if (const Value* campaign = find(*root, "currentCampaignId"))
        currentCampaignId_ = campaign->asInt();
    games_.games.clear();
    for (const Value& element : find(*root, "gamesVector")->asValueVector())
    {
        const ValueMap& g = element.asValueMap();
        GameInfo game;
        game.id = find(g, "id")->asInt();
        game.timestampOfCreated = decimal(*find(g, "timestampOfCreated"));
        game.timestampOfLastModified = decimal(*find(g, "timestampOfLastModified"));
        game.gameName = find(g, "gameName")->asString();
        game.packageId = find(g, "packageId")->asString();
        game.packageIosId = find(g, "packageIosId")->asString();
        game.token = find(g, "token")->asString();
        game.defaultLinkShare = find(g, "defaultLinkShare")->asString();
        game.iconFilePath = find(g, "iconFilePath")->asString();
        game.campaignId = find(g, "campaignId")->asInt();
        games_.games.push_back(std::move(game));
    }
    // Replaced, not appended to: loading twice must not double them.
    clickedIds_.clear();
    for (const Value& id : find(*root, "gamesClickedVector")->asValueVector())
        clickedIds_.push_back(id.asInt());
    imageInfos_.clear();
    for (const Value& element : find(*root, "gamesImageInfos")->asValueVector())
    {
        const ValueMap& s = element.asValueMap();
        CrossPromotionImageLoadedInfo stamp;
        stamp.setGameId(find(s, "_gameId")->asInt());
        stamp.setLastTimeDownloadIcon(decimal(*find(s, "_lastTimeDownloadIcon")));
        imageInfos_.push_back(stamp);
    }
}

// Writes the names and types that isWholeCatalogue() demands. Renaming a member or changing its
// type here alone would make the next load reject the whole file, not just that member.
void CrossPromotionData::save()
{
    ValueVector games;
    for (const GameInfo& game : games_.games)
    {
        ValueMap g;
        g["id"] = Value(static_cast<int>(game.id));
        g["timestampOfCreated"] = Value(decimalText(game.timestampOfCreated));
        g["timestampOfLastModified"] = Value(decimalText(game.timestampOfLastModified));
        g["gameName"] = Value(game.gameName);
        g["packageId"] = Value(game.packageId);
        g["packageIosId"] = Value(game.packageIosId);
        g["token"] = Value(game.token);
        g["defaultLinkShare"] = Value(game.defaultLinkShare);
        g["iconFilePath"] = Value(game.iconFilePath);
        g["campaignId"] = Value(static_cast<int>(game.campaignId));
        games.emplace_back(std::move(g));
    }
    ValueVector clicked;
    for (int id : clickedIds_)
        clicked.emplace_back(id);
    // Stored even when empty, because a file without this member is rejected on load.
    ValueVector stamps;
    for (const CrossPromotionImageLoadedInfo& info : imageInfos_)
    {
        ValueMap s;
        s["_gameId"] = Value(static_cast<int>(info.getGameId()));
        s["_lastTimeDownloadIcon"] = Value(decimalText(info.getLastTimeDownloadIcon()));
        stamps.emplace_back(std::move(s));
    }
    ValueMap root;
    root["lastTsReload"] = Value(lastTsReload_);
    root["currentCampaignId"] = Value(currentCampaignId_);
    root["gamesVector"] = Value(std::move(games));
    root["gamesClickedVector"] = Value(std::move(clicked));
    root["gamesImageInfos"] = Value(std::move(stamps));
    engine::FileUtils::getInstance().writeStringToFile(UserDefaultEnc::encrypteData(getStringFromValueMap(root)),
                                                       getFilePath());
}

// Clicked ids and icon stamps survive a new list, so opened games stay marked and saved icons stay
// usable. save() comes last because it writes the fields as they stand at that moment.
void CrossPromotionData::setNewDataAfterReloadFromSV(const GameListInfo& list, int campaignId)
{
    currentCampaignId_ = campaignId;
    games_ = list;
    lastTsReload_ = now();
    save();
}

bool CrossPromotionData::checkCanReloadDataFromSv()
{
    // The exact comparison works because 0.0 is assigned as a marker, not calculated.
    if (lastTsReload_ == 0.0)
        return true;
    if (LocalConfigManager::getInstance()->getIsDebug())
        return true;
    // Strictly more than the interval: with a reload at 1000, a check at 44200 gives a difference
    // of 43200 and false, while 44201 gives true. A time restored as a float can be about a minute
    // off, as floats near present-day epoch seconds are 128 apart.
    return now() - lastTsReload_ > RELOAD_INTERVAL_SECONDS;
}

GameInfo CrossPromotionData::getNextGameInfoToShowInList()
{
    // Compares counts, not ids, so repeated clicks and ids no longer listed count too. With games
    // 7, 8, 9 and clicks 7, 8 the result is 9; after a third click the list is cleared and 7 comes
    // back. The clearing reaches the file only with the next save().
    if (clickedIds_.size() >= games_.games.size())
        clickedIds_.clear();
    for (const GameInfo& game : games_.games)
        if (std::find(clickedIds_.begin(), clickedIds_.end(), static_cast<int>(game.id)) == clickedIds_.end())
            return game;
    // Reached when there are no games: any listed game would have been returned above, as the
    // clicked list is then either shorter than the game list or just emptied.
    return GameInfo();
}

void CrossPromotionData::setGameClicked(int gameId)
{
    clickedIds_.push_back(gameId);
    save();
}

// loadGameIcon() removes the old icon file before calling this, so the new stamp is never paired
// with the old picture.
void CrossPromotionData::flagDownloadedIcon(int64_t gameId, int64_t stamp)
{
    auto found = std::find_if(imageInfos_.begin(), imageInfos_.end(),
                              [gameId](const CrossPromotionImageLoadedInfo& i) { return i.getGameId() == gameId; });
    if (found == imageInfos_.end())
    {
        CrossPromotionImageLoadedInfo info;
        info.setGameId(static_cast<long>(gameId));
        imageInfos_.push_back(info);
        // Looked up again after the insertion, since push_back may move the elements and found was
        // the old end, not the new record.
        found = std::prev(imageInfos_.end());
    }
    found->setLastTimeDownloadIcon(stamp);
    save();
}

int64_t CrossPromotionData::getDownloadedIconLastTimeModified(int64_t gameId)
{
    for (const CrossPromotionImageLoadedInfo& info : imageInfos_)
        if (info.getGameId() == gameId)
            return info.getLastTimeDownloadIcon();
    // A game whose own last-modified time is 0 matches this default, which leaves the decision in
    // loadGameIcon() to whether the icon file exists and is usable.
    return 0;
}

} // namespace SDKOrv
