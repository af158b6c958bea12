// The game against the reference promotion service, through the built executable: --service-url
// points it there, `settle` waits for every reply the menu asked for, and each finished request is
// a trace record with its status (null when no reply came at all).

#include "ProcessSupport.h"
#include "TraceSupport.h"
#include "tests/support/PromoService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

class ServiceRunTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = processtest::makeTempDir("tilvane-service-run");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
    }

    // A headless run from the menu on a fresh data folder, against `serviceUrl`.
    processtest::Result play(const std::string& name, const std::string& script, const std::string& serviceUrl)
    {
        const std::string scriptPath = dir + "/" + name + ".txt";
        std::ofstream(scriptPath) << script;
        std::filesystem::remove_all(data(name));
        return processtest::run({TILVANE_EXE, "--headless", "--seed", "1", "--data-dir", data(name), "--service-url",
                                 serviceUrl, "--trace", dir + "/" + name + ".jsonl", "--script", scriptPath},
                                dir, dir);
    }
    std::string data(const std::string& name) const
    {
        return dir + "/data-" + name;
    }
    tracetest::Trace trace(const std::string& name) const
    {
        return tracetest::read(dir + "/" + name + ".jsonl");
    }

    std::string dir;
};

const std::string CATALOGUE = std::string(TILVANE_SOURCE_DIR) + "/tools/promo-catalogue.json";
const std::string ICONS = std::string(TILVANE_BINARY_DIR) + "/resources";

TEST_F(ServiceRunTest, SettleWaitsForTheCatalogueAndTheIconItBrings)
{
    testsupport::PromoService service(CATALOGUE, "", ICONS);
    ASSERT_TRUE(service.running());
    // A base given with a trailing slash is the same base.
    const processtest::Result settled = play("settled", "settle\nquit\n", service.serviceUrl() + "/");
    ASSERT_EQ(settled.status, 0) << settled.err;
    const tracetest::Trace records = trace("settled");
    const auto http = records.of("http");
    ASSERT_EQ(http.size(), 2u) << records.text;
    EXPECT_STREQ((*http[0])["method"].GetString(), "POST");
    EXPECT_EQ((*http[0])["url"].GetString(), service.serviceUrl() + "/pub/games_cross_promotion_of_game");
    EXPECT_EQ((*http[0])["status"].GetInt(), 200);
    EXPECT_STREQ((*http[1])["method"].GetString(), "GET");
    EXPECT_EQ((*http[1])["url"].GetString(), service.base() + "/icons/full-ads2.png");
    EXPECT_EQ((*http[1])["status"].GetInt(), 200);
    EXPECT_LT(records.find("http"), records.find("quit"));
    // Nothing the network brought was lost to the quit: the catalogue file and the icon, which is
    // written after the frame that follows its reply.
    EXPECT_TRUE(std::filesystem::exists(data("settled") + "/sdkorv_crossp.sav"));
    EXPECT_GT(std::filesystem::file_size(data("settled") + "/ic_1.png"), 0u);

    // Without the settle the run ends before any reply is in.
    const processtest::Result hasty = play("hasty", "quit\n", service.serviceUrl());
    ASSERT_EQ(hasty.status, 0) << hasty.err;
    EXPECT_TRUE(trace("hasty").of("http").empty());
    EXPECT_FALSE(std::filesystem::exists(data("hasty") + "/ic_1.png"));
}

TEST_F(ServiceRunTest, ARequestWithoutAReplyEndsWithoutAStatusOrIsGivenUpOn)
{
    // Nothing listens: the request ends at once, with no reply, and the settle with it.
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(testsupport::PromoService::unusedPort());
    const processtest::Result refused = play("refused", "settle\nquit\n", refusedUrl + "/web-service");
    ASSERT_EQ(refused.status, 0) << refused.err;
    const tracetest::Trace refusedTrace = trace("refused");
    const auto http = refusedTrace.of("http");
    ASSERT_EQ(http.size(), 1u) << refusedTrace.text;
    EXPECT_EQ((*http[0])["url"].GetString(), refusedUrl + "/web-service/pub/games_cross_promotion_of_game");
    ASSERT_TRUE((*http[0]).HasMember("status"));
    EXPECT_TRUE((*http[0])["status"].IsNull());

    // A service that never answers: the settle gives up after its second of real time, having
    // let frames run meanwhile, and the run ends normally.
    testsupport::PromoService service(CATALOGUE, "", ICONS);
    ASSERT_TRUE(service.running());
    const processtest::Result hung = play("hung", "settle 1\nquit\n", service.serviceUrl("hang"));
    ASSERT_EQ(hung.status, 0) << hung.err;
    const tracetest::Trace records = trace("hung");
    EXPECT_TRUE(records.of("http").empty()) << records.text;
    ASSERT_FALSE(records.records.empty());
    EXPECT_STREQ(records.records.back()["ev"].GetString(), "quit");
    EXPECT_GT(records.records.back()["t"].GetDouble(), 0.0);
}

// The promotion button as a player meets it: after the catalogue and its icon are in, the menu
// shows the icon at the right edge; a tap on it sends one tracking request for the clicked game
// and the catalogue file stays on disk.
TEST_F(ServiceRunTest, TheMenuShowsThePromotedIconAndATapOnItIsTracked)
{
    testsupport::PromoService service(CATALOGUE, "", ICONS);
    ASSERT_TRUE(service.running());
    // The slot sits at (visible width - 60, visible height / 2 + 40), the button 10 units above its centre.
    const processtest::Result run =
        play("tap", "settle\nwait 0.5\ntap 579 618\nsettle\nwait 0.1\nquit\n", service.serviceUrl());
    ASSERT_EQ(run.status, 0) << run.err;
    const tracetest::Trace records = trace("tap");
    // The catalogue, the first icon, then the tap: one tracking request and the next game's icon.
    std::vector<std::string> urls;
    for (const rapidjson::Document* http : records.of("http"))
        urls.push_back((*http)["url"].GetString());
    const std::string tracking = service.serviceUrl() + "/pub/cross_promotion_tracking_click";
    EXPECT_EQ(std::count(urls.begin(), urls.end(), tracking), 1) << records.text;
    // The tracking request and the next icon's download run side by side: either may end first.
    ASSERT_EQ(urls.size(), 4u) << records.text;
    const std::string nextIcon = urls[2] == tracking ? urls[3] : urls[2];
    EXPECT_NE(nextIcon, tracking);
    EXPECT_NE(nextIcon, urls[1]) << "the button shows the next game";
    EXPECT_TRUE(std::filesystem::exists(data("tap") + "/sdkorv_crossp.sav"));
}

// A hostile or broken service never stops the game: frames keep coming while a transfer hangs or
// a huge body streams in, the menu's play button answers, a block can be placed, and no icon
// is taken from a reply that was not a catalogue.
TEST_F(ServiceRunTest, AHostileServiceLeavesTheMenuResponsiveAndTheGamePlayable)
{
    testsupport::PromoService service(CATALOGUE, "", ICONS);
    ASSERT_TRUE(service.running());
    // Play, then drag the first tray block straight up onto the board (the autoplay test checks the
    // exact geometry; here any landing will do, a drop record is what counts).
    const std::string script = "wait 0.2\ntap 320 481\nwait 1\ndrag 110 200 300 700 0.4\nwait 0.5\nquit\n";
    for (const char* fault : {"status500", "notjson", "huge", "hang", "redirect-file"})
    {
        SCOPED_TRACE(fault);
        const processtest::Result run = play(std::string("hostile-") + fault, script, service.serviceUrl(fault));
        ASSERT_EQ(run.status, 0) << run.err;
        const tracetest::Trace records = trace(std::string("hostile-") + fault);
        EXPECT_LT(records.find("scene"), records.records.size()) << records.text;
        EXPECT_LT(records.find("game"), records.records.size()) << records.text;
        EXPECT_LT(records.find("drop"), records.records.size()) << records.text;
        EXPECT_FALSE(std::filesystem::exists(data(std::string("hostile-") + fault) + "/ic_1.png"));
    }
}

// What a hostile service sends goes into the trace as valid JSON that the trace checker reads,
// and a transfer that broke off after its status line (a body over the cap) is traced as the
// client took it: no reply, so no status.
TEST_F(ServiceRunTest, TheTraceTellsAHostileServiceAsTheClientTookIt)
{
    const std::string catalogue = dir + "/catalogue.json";
    std::ofstream(catalogue) << R"({"campaign_id":1,"games":[{"id":1,"ts_last_modified":1,)"
                             << "\"icon_file_path\":\"{base}/icons/a\xff.png\",\"default_link_share\":\"https://example.org/\"}]}";
    testsupport::PromoService service(catalogue, "", ICONS);
    ASSERT_TRUE(service.running());
    const processtest::Result odd = play("odd-url", "settle\nquit\n", service.serviceUrl());
    ASSERT_EQ(odd.status, 0) << odd.err;
    const tracetest::Trace records = trace("odd-url");
    const auto http = records.of("http");
    ASSERT_EQ(http.size(), 2u) << records.text;
    EXPECT_EQ((*http[1])["url"].GetString(), service.base() + "/icons/a\xef\xbf\xbd.png");
    const std::string check = std::string("python3 ") + TILVANE_SOURCE_DIR + "/tools/check-trace.py " + dir +
                              "/odd-url.jsonl > " + dir + "/check.txt 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << processtest::slurp(dir + "/check.txt");

    const processtest::Result huge = play("huge", "settle\nquit\n", service.serviceUrl("huge"));
    ASSERT_EQ(huge.status, 0) << huge.err;
    const tracetest::Trace hugeTrace = trace("huge");
    const auto failed = hugeTrace.of("http");
    ASSERT_EQ(failed.size(), 1u) << hugeTrace.text;
    ASSERT_TRUE(failed[0]->HasMember("status"));
    EXPECT_TRUE((*failed[0])["status"].IsNull()) << "the 200 status line of a reply cut off by the cap";
}

} // namespace
