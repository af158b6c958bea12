/*
 * Drives the promotion button from the list request through the icon download and the tap to the
 * click report and the next game, against a test service whose pictures and catalogue the tests
 * write themselves. Transfers finish over several frames, so a test pumps frames until a condition
 * holds and settles before it counts requests. A restart drops what is in memory while the stored
 * catalogue and icon files stay, which separates answers from disk from answers from the service.
 * A stored list stays valid for twelve hours, so a test that needs a new one removes the file or
 * turns on debug mode.
 */
#include "PromotionTestSupport.h"

#include "engine/actions/ActionManager.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "promotion/IconDownscale.h"

#include <utility>

namespace
{

using namespace promotiontest;
using SDKOrv::CrossPromotion;
using SDKOrv::CrossPromotionData;
using SDKOrv::DownloadImageManager;

// Alpha is the top byte, followed by red, green and blue, so both colours are opaque and can be
// compared with pixels of an ARGB8888 surface.
constexpr uint32_t RED = 0xffff0000u;
constexpr uint32_t BLUE = 0xff0000ffu;

// The icon URLs a test's button may show.
std::vector<std::string> knownUrls;

class CrossPromotionTest : public PromotionTest
{
  protected:
    void SetUp() override
    {
        PromotionTest::SetUp();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("1000_1.plist"));
        // The sizes differ from each other and from the 80 by 80 target, so a scale or a saved
        // width tells which picture was used: width 40 is a.png, width 64 is b.jpg.
        writeIcon("a.png", 40, 50, RED);
        writeIcon("b.jpg", 64, 64, BLUE);
        writeIcon("c.png", 20, 20, RED);
    }

    // The main menu's slot, added to the running scene; `shown` collects nothing (the slot's own
    // callback shows the holder), so tests look at the holder.
    engine::Sprite* addSlot()
    {
        engine::Sprite* holder = CrossPromotion::createPromotionSlot();
        // A fatal assertion cannot be used in a function that returns a value, so a failed
        // creation is reported here and the null is passed on for the caller to check.
        EXPECT_NE(holder, nullptr);
        if (holder != nullptr)
            scene->addChild(holder);
        return holder;
    }
    static engine::ui::Button* button()
    {
        return CrossPromotion::getRegisteredButton();
    }
    // The URL whose frame the registered button shows ("" for none).
    static std::string shownIcon()
    {
        engine::ui::Button* b = button();
        if (b == nullptr || !b->hasNormalTexture())
            return "";
        engine::SpriteFrame* shown = b->getRendererNormal()->getSpriteFrame();
        // Frames are cached under the icon's URL and compared by pointer. Only the URLs in
        // knownUrls are recognised, so a test fills that list before it asks.
        for (const std::string& url : knownUrls)
            if (engine::SpriteFrameCache::getInstance().getSpriteFrameByName(url) == shown)
                return url;
        return "<another frame>";
    }
    // A new run: the menu's sheet is loaded again.
    void restart()
    {
        PromotionTest::restart();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("1000_1.plist"));
    }
    // The same text is the download address, the key of the texture and the name of the sprite
    // frame.
    std::string iconUrl(const std::string& file) const
    {
        return service->base() + "/icons/" + file;
    }
    // A tap at the registered button's centre.
    void tapButton()
    {
        // The content size is in the button's own units, before scaling; the conversion to world
        // space applies the scale, so half the size is the centre for an icon of any size. A
        // button must be registered, as the pointer is not checked.
        const engine::Size size = button()->getContentSize();
        const engine::Vec2 centre = button()->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
        director()->injectTouchBegan(centre);
        frames(1);
        director()->injectTouchEnded(centre);
    }
    // Registers a plain button of the test scene with a callback that records into `answers`.
    void registerPlain()
    {
        engine::ui::Button* plain = engine::ui::Button::create();
        plain->setPosition(engine::Vec2(300.0f, 500.0f));
        scene->addChild(plain);
        // The callback gets true once an icon is on the button and false when there is none. It
        // can run inside this call, when the list and the icon are both on disk, so a test that
        // wants a fresh `answers` clears it beforehand.
        CrossPromotion::registerButton(
            plain, [this](bool shown) { answers.push_back(shown); }, engine::Size(80.0f, 80.0f));
    }
    // Answers add up over several registrations, and some tests wait for the second, third or
    // fourth entry instead of clearing.
    std::vector<bool> answers;
};

class PromotionButtonTest : public CrossPromotionTest
{
  protected:
    void SetUp() override
    {
        CrossPromotionTest::SetUp();
        // Each entry is a game's id, its last-modified time and its icon file; the order is the
        // order of the rotation. The last argument is the campaign.
        writeCatalogue({{11, 100, "a.png"}, {12, 200, "b.jpg"}, {13, 300, "c.png"}}, 42);
        useService();
        knownUrls = {iconUrl("a.png"), iconUrl("b.jpg"), iconUrl("c.png")};
    }
};

TEST_F(PromotionButtonTest, AFirstStartShowsTheFirstGamesIconAt80By80AndKeepsItsFile)
{
    engine::Sprite* holder = addSlot();
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(holder->isVisible()) << "hidden until an icon is on the button";
    EXPECT_EQ(holder->getPosition(), engine::Vec2(director()->getVisibleSize().width - 60.0f, 1136.0f / 2 + 40.0f));
    EXPECT_EQ(button()->getParent(), holder);
    ASSERT_TRUE(pumpUntil([&] { return holder->isVisible(); }));
    // Waits for whatever is still under way, so that a surplus request would show up in the counts
    // below.
    settle();

    EXPECT_EQ(countRequests("/pub/games_cross_promotion_of_game"), 1u);
    EXPECT_EQ(countRequests("/icons/a.png"), 1u);
    // One request for the list and one for the first icon: the icons of the other two games are
    // not fetched ahead.
    EXPECT_EQ(requests().size(), 2u);
    EXPECT_EQ(shownIcon(), iconUrl("a.png"));
    // Width and height are scaled separately, so the 40 by 50 picture gets 2.0 and 1.6 and fills
    // the square without keeping its proportions.
    EXPECT_FLOAT_EQ(button()->getScaleX(), 80.0f / 40.0f);
    EXPECT_FLOAT_EQ(button()->getScaleY(), 80.0f / 50.0f);
    EXPECT_GT(director()->getActionManager()->getNumberOfRunningActionsInTarget(holder), 0u) << "pulsing";

    // The icon file: PNG with alpha, the stamp recorded with the game's last-modified time.
    SDL_Surface* saved = IMG_Load(dataPath("ic_11.png").c_str());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->w, 40);
    EXPECT_EQ(saved->h, 50);
    EXPECT_NE(saved->format->Amask, 0u) << "an alpha channel";
    // The conversion gives one known pixel layout whatever format the PNG was decoded to. Only the
    // first row is read, so the row pitch does not matter.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(saved, SDL_PIXELFORMAT_ARGB8888, 0);
    const auto* px = static_cast<const uint32_t*>(argb->pixels);
    EXPECT_EQ(px[0] >> 24, 0u) << "the transparent column stays transparent";
    EXPECT_EQ(px[5], RED);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(saved);
    EXPECT_EQ(CrossPromotionData::getInstance()->getDownloadedIconLastTimeModified(11), 100);
    EXPECT_EQ(CrossPromotionData::getInstance()->getCurrentCampaignId(), 42);
    EXPECT_TRUE(std::filesystem::exists(CrossPromotionData::getFilePath()));
}

TEST_F(PromotionButtonTest, ATapOpensTheLinkRecordsTheClickReportsItAndShowsTheNextGame)
{
    addSlot();
    ASSERT_TRUE(pumpUntil([&] { return shownIcon() == iconUrl("a.png"); }));
    settle();
    tapButton();
    EXPECT_EQ(app.getLastOpenedURL(), "https://example.org/game/11");
    EXPECT_EQ(CrossPromotionData::getInstance()->getGamesIdClicked(), std::vector<int>{11});
    ASSERT_TRUE(pumpUntil([&] { return shownIcon() == iconUrl("b.jpg"); })) << shownIcon();
    settle();
    const std::vector<LoggedRequest> log = requests();
    // This has to hold before the search below is dereferenced, since a log without a click report
    // would give the end iterator.
    ASSERT_EQ(countRequests("/pub/cross_promotion_tracking_click"), 1u);
    const auto tracking = std::find_if(log.begin(), log.end(), [](const LoggedRequest& r) {
        return r.path.ends_with("/pub/cross_promotion_tracking_click");
    });
    // 42 is the catalogue's campaign and 11 the game that was tapped, not the one shown
    // afterwards.
    EXPECT_EQ(tracking->body, std::string("campaignId=42&toGameId=11&gameToken=") + TOKEN + "&platform=1");
    EXPECT_EQ(tracking->cookies.size(), 1u) << "the session from the list's reply";
    EXPECT_TRUE(std::filesystem::exists(dataPath("ic_12.png"))) << "a JPEG icon kept as PNG";

    tapButton();
    ASSERT_TRUE(pumpUntil([&] { return shownIcon() == iconUrl("c.png"); }));
    tapButton();
    // The clicks are now 11, 12 and 13, three for three games, so the rotation starts over. The
    // first icon comes from memory, which keeps its download count at 1.
    ASSERT_TRUE(pumpUntil([&] { return shownIcon() == iconUrl("a.png"); })) << "every game opened: the first again";
    settle();
    EXPECT_EQ(countRequests("/pub/cross_promotion_tracking_click"), 3u);
    EXPECT_EQ(countRequests("/icons/a.png"), 1u) << "one download per URL and run";
    EXPECT_EQ(countRequests("/pub/games_cross_promotion_of_game"), 1u);
}

TEST_F(PromotionButtonTest, AListOfOneGameShowsTheSameGameAgainAfterATap)
{
    // Replaces the three-game catalogue before anything is registered, so this is the list that
    // the first request returns.
    writeCatalogue({{21, 1, "c.png"}}, 5);
    knownUrls.push_back(iconUrl("c.png"));
    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers, std::vector<bool>{true});
    tapButton();
    // The icon is the same before and after the tap, so there is no change to wait for and the
    // test settles instead.
    settle();
    EXPECT_EQ(shownIcon(), iconUrl("c.png"));
    EXPECT_EQ(app.getLastOpenedURL(), "https://example.org/game/21");
    EXPECT_EQ(answers.size(), 1u) << "later moves pass no callback";
}

TEST_F(PromotionButtonTest, ARestartWithinTwelveHoursAsksNothingAndShowsTheIconFromItsFile)
{
    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
    settle();
    const size_t before = requests().size();

    restart();
    // The callback comes within the registration, so clearing afterwards would lose the answer.
    answers.clear();
    registerPlain();
    // No frame runs between the registration and this check, which proves that the answer came
    // from disk.
    ASSERT_EQ(answers, std::vector<bool>{true}) << "from the catalogue and the icon file, at once";
    settle();
    EXPECT_EQ(requests().size(), before) << "no request at all";
    EXPECT_EQ(shownIcon(), iconUrl("a.png"));

    // Debug mode reloads at every registration.
    restart();
    SDKOrv::LocalConfigManager::getInstance()->setIsDebug(true);
    answers.clear();
    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
    // The count covers the whole test: one list request from the first run and one forced by debug
    // mode.
    EXPECT_EQ(countRequests("/pub/games_cross_promotion_of_game"), 2u);
    SDKOrv::LocalConfigManager::getInstance()->setIsDebug(false);
}

TEST_F(PromotionButtonTest, AnIconIsDownloadedAgainWhenItsFileIsGoneOrTheServiceReportsANewVersion)
{
    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
    settle();
    ASSERT_EQ(countRequests("/icons/a.png"), 1u);

    // The stored list is still fresh and the icon's stamp still matches, so the missing file is
    // the only reason for a download. The restart matters too: in the same run the picture would
    // be served from memory.
    std::filesystem::remove(dataPath("ic_11.png"));
    restart();
    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
    settle();
    EXPECT_EQ(countRequests("/icons/a.png"), 2u) << "a deleted file downloads again";
    EXPECT_TRUE(std::filesystem::exists(dataPath("ic_11.png")));

    // A new last-modified time (and a new picture) from the service.
    writeCatalogue({{11, 101, "b.jpg"}, {12, 200, "b.jpg"}}, 42);
    restart();
    SDKOrv::LocalConfigManager::getInstance()->setIsDebug(true);
    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 3; }));
    settle();
    SDKOrv::LocalConfigManager::getInstance()->setIsDebug(false);
    EXPECT_EQ(CrossPromotionData::getInstance()->getDownloadedIconLastTimeModified(11), 101);
    SDL_Surface* replaced = IMG_Load(dataPath("ic_11.png").c_str());
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->w, 64) << "the file replaced by the new picture";
    SDL_FreeSurface(replaced);

    // A damaged icon file is no cache: it is fetched again.
    std::ofstream(dataPath("ic_11.png"), std::ios::binary) << "not a picture";
    // The stamp on record is still 101, the same as the game's, so it is the failure to decode the
    // file that sends the icon back to download.
    restart();
    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 4; }));
    EXPECT_TRUE(answers.back());
}

TEST_F(PromotionButtonTest, AnEmptyListHidesTheButtonAndIsStoredEmpty)
{
    writeCatalogue({});
    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(button()->isVisible());
    EXPECT_TRUE(CrossPromotionData::getInstance()->getGameListInfo().games.empty());
    // An empty list is a valid answer: it is stored with its time, so the service is not asked
    // again at each start for the next twelve hours.
    EXPECT_FALSE(CrossPromotionData::getInstance()->checkCanReloadDataFromSv()) << "stored, with its time";

    // A game without an icon URL: the same.
    writeCatalogue({{31, 1, ""}});
    restart();
    // The empty list just stored is still fresh, so without debug mode the new catalogue would not
    // be requested.
    SDKOrv::LocalConfigManager::getInstance()->setIsDebug(true);
    answers.clear();
    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
    SDKOrv::LocalConfigManager::getInstance()->setIsDebug(false);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(button()->isVisible());
}

TEST_F(PromotionButtonTest, EveryFailureEndsQuietlyWithTheSlotHiddenAndTheGameRunning)
{
    // The first seven cases break the request for the list while the icon is fine; the last four
    // deliver the list and break the icon.
    const struct
    {
        const char* fault;
        const char* icon; // the first game's icon file (or URL)
    } cases[] = {
        {"down", "a.png"},
        {"status500", "a.png"},
        {"notjson", "a.png"},
        {"huge", "a.png"},
        {"hang", "a.png"},
        {"redirect-file", "a.png"},
        {"result7", "a.png"},
        {"", "missing.png"},
        {"", "notapicture.png"},
        {"", "{base}/diag/bytes/67108864?chunked=1"},
        {"", "{base}/diag/redirect?to=file:///etc/passwd"},
    };
    // This file exists, so its download succeeds and the decoding fails, whereas "missing.png"
    // already fails as a download.
    std::ofstream(servicePath("notapicture.png")) << "plain text";
    const int down = testsupport::PromoService::unusedPort();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.fault) + " / " + c.icon);
        // A list stored by the previous case would be used for twelve hours and hide the fault. It
        // is removed before the restart so that the new run cannot load it.
        std::filesystem::remove(CrossPromotionData::getFilePath());
        restart();
        std::string icon = c.icon;
        if (icon.starts_with("{base}"))
            icon = service->base() + icon.substr(6);
        writeCatalogue({{41, 1, icon}});
        if (std::string(c.fault) == "down")
            SDKOrv::NetworkManager::getInstance()->setServiceBaseUrl("http://127.0.0.1:" + std::to_string(down) +
                                                                     "/web-service");
        else
            useService(c.fault);
        engine::Sprite* holder = addSlot();
        ASSERT_NE(holder, nullptr);
        ASSERT_TRUE(settle());
        // Extra frames give a late callback the chance to show the slot before it is checked.
        frames(10);
        EXPECT_FALSE(holder->isVisible());
        // A failed transfer has to leave its queue as well, or it would block those behind it.
        EXPECT_EQ(SDKOrv::NetworkManager::getInstance()->getQueueSize(), 0u);
        EXPECT_EQ(DownloadImageManager::getInstance()->getQueueSize(), 0u);
        // Each case adds its own slot, so the old one leaves the scene first.
        holder->removeFromParent();
    }
    frames(5);
    EXPECT_EQ(director()->getRunningScene(), scene) << "the game goes on";
}

TEST_F(CrossPromotionTest, TheIconCacheDownloadsEachUrlOnceAndServesEveryWaiter)
{
    useService();
    DownloadImageManager* icons = DownloadImageManager::getInstance();
    const std::string url = iconUrl("a.png");
    std::vector<engine::Texture*> got;
    auto collect = [&](engine::Texture* t) { got.push_back(t); };
    icons->loadImageFromCacheOrDownload(url, collect);
    icons->loadImageFromCacheOrDownload(url, collect);
    icons->loadImageFromCacheOrDownload("", collect);
    // The empty URL is answered inside its call, ahead of the two earlier asks that wait for the
    // transfer. That makes it got[0] and the waiters got[1] and got[2].
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], nullptr) << "an empty URL: no texture, at once";
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 3; }));
    settle();
    ASSERT_NE(got[1], nullptr);
    EXPECT_EQ(got[1], got[2]) << "both waiters get the same texture";
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey(url), got[1]);
    EXPECT_EQ(countRequests("/icons/a.png"), 1u) << "the second queued ask needs no transfer";

    icons->loadImageFromCacheOrDownload(url, collect);
    EXPECT_EQ(got.size(), 4u) << "a cached URL answers at once";
    EXPECT_EQ(got[3], got[1]);

    icons->loadImageFromCacheOrDownload(service->base() + "/diag/status/404", collect);
    icons->loadImageFromCacheOrDownload(service->base() + "/diag/status/200", collect); // not a picture
    // Failures call back too, with a null texture, so a waiter is not left without an answer. The
    // second reply succeeds as a transfer and fails only as a picture.
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 6; }));
    EXPECT_EQ(got[4], nullptr);
    EXPECT_EQ(got[5], nullptr);
    EXPECT_EQ(icons->getQueueSize(), 0u);
}

TEST_F(CrossPromotionTest, AReplacedIconKeepsTheFirstFrameOfItsUrlWithinARun)
{
    useService();
    knownUrls = {iconUrl("a.png")};
    const std::string url = iconUrl("a.png");
    SDKOrv::GameInfo game;
    game.id = 7;
    game.iconFilePath = url;
    engine::ui::Button* b = engine::ui::Button::create();
    scene->addChild(b);
    // Later registerBtn calls act on this registered button and report through their own
    // callbacks, so none is needed here.
    CrossPromotion::registerButton(b, nullptr, engine::Size(80.0f, 80.0f));
    writeIcon("red.png", 10, 10, RED);
    // Both pictures are loaded under their own paths, so they are two separate textures and
    // neither is cached under the icon's URL.
    engine::Texture* red = engine::TextureCache::getInstance().addImage(servicePath("red.png"));
    writeIcon("blue.png", 30, 30, BLUE);
    engine::Texture* blue = engine::TextureCache::getInstance().addImage(servicePath("blue.png"));
    ASSERT_TRUE(red && blue);
    std::vector<bool> shown;
    CrossPromotion::registerBtn(
        red, game, [&](bool s) { shown.push_back(s); }, engine::Size(80.0f, 80.0f));
    CrossPromotion::registerBtn(
        blue, game, [&](bool s) { shown.push_back(s); }, engine::Size(80.0f, 80.0f));
    CrossPromotion::registerBtn(
        nullptr, game, [&](bool s) { shown.push_back(s); }, engine::Size(80.0f, 80.0f));
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));
    // The first call stores a frame under the URL and the second finds it there, so blue reports
    // success while red stays. The scale follows the frame shown: 80 / 10 is 8, where the blue
    // picture would give about 2.67.
    EXPECT_EQ(b->getRendererNormal()->getSpriteFrame()->getTexture(), red);
    EXPECT_FLOAT_EQ(b->getScaleX(), 8.0f);
}

// The campaign rides in the envelope's "extra_info"; it is read as the games' ids are, so a
// service that sends it as decimal text is understood.
TEST_F(PromotionButtonTest, TheCampaignIsReadAsTheGamesIdsAre)
{
    const struct
    {
        const char* sent;
        int campaign;
    } cases[] = {{"17", 17}, {R"("17")", 17}, {R"("x")", 0}, {"4294967296", 0}, {"null", 0}};
    // Number and decimal text both read as 17. Text that is no number, a value beyond the range of
    // int and null all give 0, and the icon still gets its answer.
    for (const auto& c : cases)
    {
        writeCatalogue({{11, 100, "a.png"}}, 42);
        std::string text;
        {
            std::ifstream in(servicePath("catalogue.json"));
            // Only the first line is read, so the catalogue has to be written on a single line.
            std::getline(in, text);
        }
        const std::string head = R"({"campaign_id":42,)";
        // The campaign is swapped by cutting off this exact beginning. If the catalogue were
        // written differently, the test would stop here instead of producing a broken file.
        ASSERT_EQ(text.rfind(head, 0), 0u);
        std::ofstream(servicePath("catalogue.json")) << R"({"campaign_id":)" << c.sent << "," << text.substr(head.size());
        // Without a stored list the next registration has to fetch the rewritten catalogue.
        std::filesystem::remove(CrossPromotionData::getFilePath());
        restart();
        answers.clear();
        registerPlain();
        ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; })) << c.sent;
        EXPECT_EQ(CrossPromotionData::getInstance()->getCurrentCampaignId(), c.campaign) << c.sent;
    }
}

// A picture far larger than the 80 × 80 button costs its size in every copy (the texture, the
// render target that re-draws it, the PNG written): it is scaled down once, on arrival, and an
// icon file that is larger than the bound (from an older build) is downloaded again.
TEST_F(CrossPromotionTest, AnIconLargerThanTheBoundIsScaledDownBeforeItIsDrawnOrKept)
{
    writeIcon("big.png", 2048, 1024, RED);
    writeCatalogue({{51, 1, "big.png"}});
    useService();
    knownUrls = {iconUrl("big.png")};
    const auto fileSize = [&](const std::string& path) {
        SDL_Surface* saved = IMG_Load(path.c_str());
        // A missing or unreadable file counts as 0 by 0, so the comparison fails with a clear
        // value and no null is dereferenced.
        if (saved == nullptr)
            return std::make_pair(0, 0);
        const auto size = std::make_pair(saved->w, saved->h);
        SDL_FreeSurface(saved);
        return size;
    };

    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
    settle();
    ASSERT_EQ(answers, std::vector<bool>{true});
    engine::Texture* texture = engine::TextureCache::getInstance().getTextureForKey(iconUrl("big.png"));
    ASSERT_NE(texture, nullptr);
    // The longer side is brought to the bound and the other follows: 2048 by 1024 becomes 512 by
    // 256, both divided by four.
    EXPECT_EQ(texture->getPixelsWide(), SDKOrv::ICON_MAX_SIDE);
    EXPECT_EQ(texture->getPixelsHigh(), SDKOrv::ICON_MAX_SIDE / 2);
    // The button's scale is taken from the reduced texture: 80 / 512 across and 80 / 256 down.
    EXPECT_FLOAT_EQ(button()->getScaleX(), 80.0f / 512.0f);
    EXPECT_FLOAT_EQ(button()->getScaleY(), 80.0f / 256.0f);
    EXPECT_EQ(fileSize(dataPath("ic_51.png")), std::make_pair(512, 256));

    // The file of an older build, at full size, with its stamp still matching.
    std::filesystem::copy_file(servicePath("big.png"), dataPath("ic_51.png"),
                               std::filesystem::copy_options::overwrite_existing);
    // The copy went past the icon manager, so the recorded stamp still matches and only the
    // picture's size can rule the file out. The restart drops the texture in memory, which would
    // otherwise be used.
    restart();
    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
    settle();
    EXPECT_TRUE(answers.back());
    // The second download shows that the large file was refused, and the size below that its
    // replacement was reduced again before it was saved.
    EXPECT_EQ(countRequests("/icons/big.png"), 2u);
    EXPECT_EQ(fileSize(dataPath("ic_51.png")), std::make_pair(512, 256));
}

// The new icon file is written a frame after the stamp is recorded: the old file must be gone by
// then, or a run that ends in between shows the old picture under the new stamp next time.
TEST_F(PromotionButtonTest, ANewIconTakesTheOldFileAwayWhenItsStampIsRecorded)
{
    registerPlain();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
    settle();
    ASSERT_TRUE(std::filesystem::exists(dataPath("ic_11.png")));

    // The service reports a new version; its picture is in memory already, so it arrives at once.
    SDKOrv::GameInfo game = CrossPromotionData::getInstance()->getNextGameInfoToShowInList();
    ASSERT_EQ(game.id, 11);
    // Only this local copy gets the newer time, so loadGameIcon sees a stamp of 101 against the
    // 100 recorded by the first download.
    game.timestampOfLastModified = 101;
    bool served = false;
    DownloadImageManager::getInstance()->loadGameIcon(game, [&](engine::Texture* t) { served = t != nullptr; });
    // No frame has run since the call, so the texture must have come from memory. The next checks
    // rely on that, as they look at the moment between the new stamp and the new file.
    ASSERT_TRUE(served);
    EXPECT_EQ(CrossPromotionData::getInstance()->getDownloadedIconLastTimeModified(11), 101);
    EXPECT_FALSE(std::filesystem::exists(dataPath("ic_11.png"))) << "the old picture under the new stamp";
    frames(3);
    EXPECT_TRUE(std::filesystem::exists(dataPath("ic_11.png"))) << "the new file, after the next frame";
}

} // namespace
