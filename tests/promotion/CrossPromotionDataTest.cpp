/*
 * Checks the stored promotion catalogue: when it must be fetched again, which game the rotation
 * offers next, what survives a save and a load, which damaged files are ignored, and how a service
 * reply becomes game records. The tests work on one singleton whose setters save at once, so the
 * file can be inspected straight after a change. Dropping that singleton with resetForTests makes
 * the next data() call read the file again, which stands for a new run. A test that plants its own
 * file therefore writes it between the reset and the next data() call.
 */
#include "PromotionTestSupport.h"

#include "promotion/GameListInfo.h"
#include "promotion/ValueJSON.h"
#include "storage/UserDefaultEnc.h"

#include <rapidjson/document.h>

namespace
{

using namespace promotiontest;
using SDKOrv::CrossPromotionData;
using SDKOrv::GameInfo;
using SDKOrv::GameListInfo;

class CrossPromotionDataTest : public PromotionTest
{
  protected:
    // prefix + id (appending sidesteps a false -Wrestrict of GCC 12 on "text" + string).
    static std::string named(const char* prefix, int64_t id, const char* suffix = "")
    {
        std::string text = prefix;
        text += std::to_string(id);
        text += suffix;
        return text;
    }
    // Nearly every field is derived from the id, so a mixed-up field or record shows in a
    // comparison: id 5 gives the created time 1005, the iOS id "905" and a link ending in
    // "/game/5". The campaign is 42 for every record.
    static GameInfo game(int64_t id, int64_t lastModified = 0)
    {
        GameInfo g;
        g.id = id;
        g.timestampOfCreated = 1000 + id;
        g.timestampOfLastModified = lastModified;
        g.gameName = named("Game ", id);
        g.packageId = named("org.example.g", id);
        g.packageIosId = std::to_string(900 + id);
        g.defaultLinkShare = named("https://example.org/game/", id);
        g.iconFilePath = named("https://example.org/icon/", id, ".png");
        g.token = named("t", id);
        g.campaignId = 42;
        return g;
    }
    // The games keep the order of the ids, which the rotation tests depend on.
    static GameListInfo list(std::initializer_list<int64_t> ids)
    {
        GameListInfo l;
        for (int64_t id : ids)
            l.games.push_back(game(id));
        return l;
    }
    static CrossPromotionData* data()
    {
        return CrossPromotionData::getInstance();
    }
    // The file's JSON, decoded.
    std::string fileJson() const
    {
        // A missing file leaves the stream unopened and the text empty, so a caller sees an empty
        // input to the decoder and no exception from here.
        std::ifstream in(CrossPromotionData::getFilePath(), std::ios::binary);
        const std::string encoded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return UserDefaultEnc::decrypteData(encoded);
    }
    void writeFileJson(const std::string& json) const
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so a
        // data() call on the next line reads the complete file.
        std::ofstream(CrossPromotionData::getFilePath(), std::ios::binary) << UserDefaultEnc::encrypteData(json);
    }
};

TEST_F(CrossPromotionDataTest, AFirstStartHasNothingAndMustReload)
{
    EXPECT_FALSE(std::filesystem::exists(CrossPromotionData::getFilePath()));
    EXPECT_TRUE(data()->checkCanReloadDataFromSv());
    EXPECT_EQ(data()->getLastTsReload(), 0.0);
    // With no game to offer the answer is a default record, which a caller recognises by its id of
    // 0.
    const GameInfo next = data()->getNextGameInfoToShowInList();
    EXPECT_EQ(next.id, 0);
    EXPECT_EQ(next.iconFilePath, "");
    EXPECT_EQ(next.defaultLinkShare, "");
}

TEST_F(CrossPromotionDataTest, AListIsFetchedAgainOnlyAfterTwelveHoursOrInDebugMode)
{
    double now = 1.7e9;
    // The clock captures `now` by reference, so each change of `now` below moves the catalogue's
    // time without another call.
    CrossPromotionData::setClockForTests([&] { return now; });
    data()->setNewDataAfterReloadFromSV(list({1}), 7);
    EXPECT_EQ(data()->getLastTsReload(), 1.7e9);
    EXPECT_EQ(data()->getCurrentCampaignId(), 7);
    now += 43200.0;
    // The limit itself still counts as fresh: 43200 seconds after the reload gives false, 43201
    // gives true.
    EXPECT_FALSE(data()->checkCanReloadDataFromSv()) << "12 hours exactly";
    now += 1.0;
    EXPECT_TRUE(data()->checkCanReloadDataFromSv()) << "a second more";
    now -= 43000.0;
    // 43201 - 43000 leaves 201 seconds since the reload, well within the limit, so only the debug
    // flag can make the next check true.
    EXPECT_FALSE(data()->checkCanReloadDataFromSv());
    SDKOrv::LocalConfigManager::getInstance()->setIsDebug(true);
    EXPECT_TRUE(data()->checkCanReloadDataFromSv()) << "debug: always";
    // The flag lives in a shared singleton, so it is switched off again before the test ends.
    SDKOrv::LocalConfigManager::getInstance()->setIsDebug(false);
}

TEST_F(CrossPromotionDataTest, TheRotationSkipsOpenedGamesAndStartsOverOnceAllWereOpened)
{
    data()->setNewDataAfterReloadFromSV(list({5, 8, 9}), 1);
    data()->setGameClicked(8);
    // The first game in list order that has no click is offered: 5 comes before 9 although 8 was
    // opened first.
    EXPECT_EQ(data()->getNextGameInfoToShowInList().id, 5);
    data()->setGameClicked(5);
    EXPECT_EQ(data()->getNextGameInfoToShowInList().id, 9);
    data()->setGameClicked(9);
    // Clicks are kept in the order they were made, not in list order.
    EXPECT_EQ(data()->getGamesIdClicked(), (std::vector<int>{8, 5, 9}));
    EXPECT_EQ(data()->getNextGameInfoToShowInList().id, 5) << "three clicks for three games: start over";
    // Starting over happens inside getNextGameInfoToShowInList, which empties the clicks as it
    // returns to the first game. This check therefore has to follow that call.
    EXPECT_TRUE(data()->getGamesIdClicked().empty());

    // Clicks left from an older list count too.
    data()->setNewDataAfterReloadFromSV(list({10, 11, 12}), 1);
    // None of these ids is in the new list; it is the number of clicks, three for three games,
    // that ends the round.
    data()->setGameClicked(1);
    data()->setGameClicked(2);
    data()->setGameClicked(3);
    EXPECT_EQ(data()->getNextGameInfoToShowInList().id, 10);

    // One game: clicked once, shown again.
    data()->setNewDataAfterReloadFromSV(list({4}), 1);
    data()->setGameClicked(4);
    EXPECT_EQ(data()->getNextGameInfoToShowInList().id, 4);
}

TEST_F(CrossPromotionDataTest, SaveThenLoadGivesBackEveryFieldWithTheReloadTimeAsAFloat)
{
    const double reloadTime = 1712345678.123456;
    CrossPromotionData::setClockForTests([&] { return reloadTime; });
    // The second id is the largest value of a 32-bit int, the type in which clicked ids are handed
    // back.
    GameListInfo games = list({3, 2147483647});
    games.games[0].timestampOfLastModified = 1712345678901LL; // 64-bit: kept as text
    games.games[1].timestampOfCreated = -9000000000000000000LL;
    data()->setNewDataAfterReloadFromSV(games, -6);
    data()->setGameClicked(3);
    // A repeated click is stored a second time, unlike a repeated icon stamp, which replaces the
    // earlier one.
    data()->setGameClicked(3);
    data()->flagDownloadedIcon(3, 1712345678901LL);
    data()->flagDownloadedIcon(2147483647, 5);
    data()->flagDownloadedIcon(3, 1712345679999LL); // the same game again: one record, the later stamp

    CrossPromotionData::resetForTests();
    // Loading narrows the time to a float, whose steps at this size are 128 seconds:
    // 1712345678.123456 comes back as 1712345728. A reload time read from the file can thus be off
    // by up to 64 seconds.
    EXPECT_EQ(data()->getLastTsReload(), static_cast<double>(static_cast<float>(reloadTime)));
    EXPECT_EQ(data()->getCurrentCampaignId(), -6);
    const std::vector<GameInfo> loaded = data()->getGameListInfo().games;
    ASSERT_EQ(loaded.size(), 2u);
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        const GameInfo& a = loaded[i];
        const GameInfo& b = games.games[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.timestampOfCreated, b.timestampOfCreated);
        EXPECT_EQ(a.timestampOfLastModified, b.timestampOfLastModified);
        EXPECT_EQ(a.gameName, b.gameName);
        EXPECT_EQ(a.packageId, b.packageId);
        EXPECT_EQ(a.packageIosId, b.packageIosId);
        EXPECT_EQ(a.defaultLinkShare, b.defaultLinkShare);
        EXPECT_EQ(a.iconFilePath, b.iconFilePath);
        EXPECT_EQ(a.token, b.token);
        EXPECT_EQ(a.campaignId, b.campaignId);
    }
    EXPECT_EQ(data()->getGamesIdClicked(), (std::vector<int>{3, 3}));
    const auto stamps = data()->getGamesImageInfos();
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(stamps[0].getGameId(), 3);
    EXPECT_EQ(stamps[0].getLastTimeDownloadIcon(), 1712345679999LL);
    EXPECT_EQ(data()->getDownloadedIconLastTimeModified(2147483647), 5);
    // A game whose icon was never recorded answers 0.
    EXPECT_EQ(data()->getDownloadedIconLastTimeModified(77), 0);
}

TEST_F(CrossPromotionDataTest, TheFileIsBase64OfTheDocumentedJson)
{
    CrossPromotionData::setClockForTests([] { return 1700000000.5; });
    GameListInfo games = list({12});
    games.games[0].timestampOfLastModified = 123456789012LL;
    data()->setNewDataAfterReloadFromSV(games, 42);
    data()->setGameClicked(12);
    data()->flagDownloadedIcon(12, 123456789012LL);

    rapidjson::Document d;
    d.Parse(fileJson().c_str());
    ASSERT_TRUE(d.IsObject()) << fileJson();
    // The half second would be lost in a float, so finding it here shows that the file holds the
    // full double and that the narrowing belongs to loading.
    EXPECT_EQ(d["lastTsReload"].GetDouble(), 1700000000.5);
    EXPECT_EQ(d["currentCampaignId"].GetInt(), 42);
    const rapidjson::Value& g = d["gamesVector"][0];
    EXPECT_EQ(g["id"].GetInt(), 12);
    // Times are written as decimal text and ids as numbers; 1012 is 1000 + 12 from game().
    EXPECT_STREQ(g["timestampOfCreated"].GetString(), "1012");
    EXPECT_STREQ(g["timestampOfLastModified"].GetString(), "123456789012");
    for (const char* text : {"gameName", "packageId", "packageIosId", "token", "defaultLinkShare", "iconFilePath"})
        EXPECT_TRUE(g[text].IsString()) << text;
    EXPECT_EQ(g["campaignId"].GetInt(), 42);
    EXPECT_EQ(d["gamesClickedVector"][0].GetInt(), 12);
    // The leading underscores are part of the stored format. A file lacking one of these members
    // counts as unreadable, so a rename would discard the catalogues already on disk.
    EXPECT_EQ(d["gamesImageInfos"][0]["_gameId"].GetInt(), 12);
    EXPECT_STREQ(d["gamesImageInfos"][0]["_lastTimeDownloadIcon"].GetString(), "123456789012");
}

TEST_F(CrossPromotionDataTest, AnUnreadableFileCountsAsNoFileAndIsRewrittenAtTheNextSave)
{
    // A complete catalogue with one game, one click and one stamp; most of the damaged cases are
    // this text with a single member cut out.
    const std::string whole = R"({"lastTsReload":1.7e9,"currentCampaignId":3,"gamesVector":[{"id":1,)"
                              R"("timestampOfCreated":"1","timestampOfLastModified":"2","gameName":"g",)"
                              R"("packageId":"p","packageIosId":"i","token":"t","defaultLinkShare":"https://x",)"
                              R"("iconFilePath":"https://x/i.png","campaignId":3}],"gamesClickedVector":[1],)"
                              R"("gamesImageInfos":[{"_gameId":1,"_lastTimeDownloadIcon":"2"}]})";
    auto without = [&](const std::string& part) {
        std::string text = whole;
        // The part must occur in the text, or erase throws on the failed find, and it must carry
        // one neighbouring comma so that the rest remains valid JSON.
        text.erase(text.find(part), part.size());
        return text;
    };
    const struct
    {
        const char* what;
        std::string json;
        bool encoded;
    } cases[] = {
        {"not base64 of anything", "%%%% not a catalogue", false},
        {"base64 of a text that is not JSON", "{\"lastTsReload\":", true},
        {"a JSON array", "[1,2]", true},
        {"no reload time", without(R"("lastTsReload":1.7e9,)"), true},
        {"no games",
         without(R"("gamesVector":[{"id":1,"timestampOfCreated":"1","timestampOfLastModified":"2",)"
                 R"("gameName":"g","packageId":"p","packageIosId":"i","token":"t",)"
                 R"("defaultLinkShare":"https://x","iconFilePath":"https://x/i.png","campaignId":3}],)"),
         true},
        {"no clicked ids", without(R"("gamesClickedVector":[1],)"), true},
        {"no stamps", without(R"(,"gamesImageInfos":[{"_gameId":1,"_lastTimeDownloadIcon":"2"}])"), true},
        {"a game without its icon", without(R"("iconFilePath":"https://x/i.png",)"), true},
        {"a stamp without its time", without(R"(,"_lastTimeDownloadIcon":"2")"), true},
        // Whole, but larger than a capped service reply can make it: from before the cap.
        {"a whole catalogue of more than a megabyte",
         [&] {
             std::string text = whole;
             // 14 is the length of the replaced text. The 900000 letters keep the JSON itself
             // below a megabyte, but base64 turns three bytes into four characters, so the file
             // grows to about 1.2 million.
             text.replace(text.find(R"("gameName":"g")"), 14, R"("gameName":")" + std::string(900000, 'g') + "\"");
             return text;
         }(),
         true},
        {"games that are not a list",
         R"({"lastTsReload":1,"gamesVector":5,"gamesClickedVector":[],)"
         R"("gamesImageInfos":[]})",
         true},
    };
    for (const auto& c : cases)
    {
        // The singleton goes first, so that the file written next is the one this case loads.
        CrossPromotionData::resetForTests();
        if (c.encoded)
            writeFileJson(c.json);
        else
            std::ofstream(CrossPromotionData::getFilePath(), std::ios::binary) << c.json;
        // A rejected file leaves the state of a first start: reload due, time 0, no games, and
        // nothing taken over from the parts that could be read.
        EXPECT_TRUE(data()->checkCanReloadDataFromSv()) << c.what;
        EXPECT_EQ(data()->getLastTsReload(), 0.0) << c.what;
        EXPECT_TRUE(data()->getGameListInfo().games.empty()) << c.what;
        EXPECT_EQ(data()->getNextGameInfoToShowInList().id, 0) << c.what;
    }

    // The whole file reads; the next save replaces a damaged one with a readable one.
    CrossPromotionData::resetForTests();
    writeFileJson(whole);
    EXPECT_EQ(data()->getGameListInfo().games.size(), 1u);
    EXPECT_EQ(data()->getCurrentCampaignId(), 3);
    CrossPromotionData::resetForTests();
    writeFileJson("garbage");
    // The click first loads the damaged file as if there were none, then saves, so the file
    // becomes readable although it holds no games.
    data()->setGameClicked(4);
    EXPECT_NE(SDKOrv::getValueMapFromString(fileJson()).count("gamesVector"), 0u);
}

TEST_F(CrossPromotionDataTest, ServiceItemsAreReadMemberByMember)
{
    rapidjson::Document reply;
    // The first id does not fit 32 bits. The second item mixes wrong types, and "12abc" has to be
    // refused as a whole and not read as 12.
    reply.Parse(R"({"member":[
        {"id":9000000000,"ts_created":"123","ts_last_modified":5.7,"game_name":"A","package_id":"p",
         "package_ios_id":"i","default_link_share":"https://a","icon_file_path":"https://a/i.png","token":"t",
         "campaign_id":7},
        {"id":2,"game_name":17,"ts_created":"12abc"},
        "not an object"]})");
    GameListInfo games;
    games.games.push_back(GameInfo()); // replaced, not appended to
    games.updateInfoByValue(reply);
    // An entry that is not an object still takes its place in the list, as a default record with
    // id 0.
    ASSERT_EQ(games.games.size(), 3u);
    const GameInfo& a = games.games[0];
    EXPECT_EQ(a.id, 9000000000LL);
    EXPECT_EQ(a.timestampOfCreated, 123) << "a time sent as text";
    EXPECT_EQ(a.timestampOfLastModified, 5) << "a time with a fraction";
    EXPECT_EQ(a.gameName, "A");
    EXPECT_EQ(a.iconFilePath, "https://a/i.png");
    EXPECT_EQ(a.defaultLinkShare, "https://a");
    EXPECT_EQ(a.campaignId, 7);
    const GameInfo& b = games.games[1];
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(b.gameName, "") << "a member of another type is passed over";
    EXPECT_EQ(b.timestampOfCreated, 0) << "a text that is not a number";
    EXPECT_EQ(games.games[2].id, 0);

    // A copy, so the partial update leaves the list alone. `a` refers into the list and must not
    // be used once the loop below has emptied it.
    GameInfo kept = a;
    rapidjson::Document partial;
    partial.Parse(R"({"token":"new"})");
    kept.updateInfoByValue(partial);
    EXPECT_EQ(kept.id, a.id) << "missing members leave the fields as they were";
    EXPECT_EQ(kept.token, "new");

    for (const char* payload : {R"({})", R"({"member":{}})", R"([1])", R"(null)"})
    {
        rapidjson::Document d;
        d.Parse(payload);
        // A reply without a usable "member" list clears the games; it does not keep those of the
        // previous reply.
        games.updateInfoByValue(d);
        EXPECT_TRUE(games.games.empty()) << payload;
    }
}

} // namespace
