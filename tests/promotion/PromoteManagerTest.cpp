/*
 * Checks the in-house banner: the manager that shows and hides it, the flag file that remembers a
 * tap, and the sprite's touch handling and placement. A tap is injected at the director, reaches
 * the sprite through the event dispatcher and shows up as recorded native calls, and for the
 * manager's remembered banner also as a 1 in the file. The manager is a singleton, so a restart is
 * played by resetting it and asking for the instance again, which makes it read the file anew.
 */
#include "PromotionTestSupport.h"

#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Sprite.h"
#include "promotion/BannerSprite.h"
#include "promotion/PromotionSettings.h"

namespace
{

using namespace promotiontest;
using SDKOrv::BannerPOS;
using SDKOrv::BannerSprite;
using SDKOrv::LinkType;
using SDKOrv::PromoteManager;

class PromoteManagerTest : public PromotionTest
{
  protected:
    std::vector<unsigned char> flagFile() const
    {
        return engine::FileUtils::getInstance().getDataFromFile(dataPath(PromoteManager::FILE_NAME));
    }
    // Null both when the scene has no child of that name and when the child is of another type.
    BannerSprite* shownBanner() const
    {
        return dynamic_cast<BannerSprite*>(scene->getChildByName(PromoteManager::BANNER_NAME));
    }
    // The centre of the banner's picture, in world units.
    static engine::Vec2 pictureCentre(BannerSprite* banner)
    {
        // The box is in the banner's coordinates, while touches are injected in world units, hence
        // the conversion.
        const engine::Rect box = banner->getPicture()->getBoundingBox();
        return banner->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
    }
    void tap(const engine::Vec2& at)
    {
        director()->injectTouchBegan(at);
        frames(1);
        director()->injectTouchEnded(at);
    }
    size_t callsOf(const std::string& method) const
    {
        return static_cast<size_t>(std::count_if(nativeCalls.begin(), nativeCalls.end(),
                                                 [&](const NativeCall& c) { return c.method == method; }));
    }
};

TEST_F(PromoteManagerTest, TheFlagFileExistsFromFirstUseAndATapIsRememberedAcrossRestarts)
{
    PromoteManager::getInstance();
    EXPECT_EQ(flagFile(), std::vector<unsigned char>{0}) << "one zero byte on a fresh installation";

    // This form does not use the name it is given: no picture called "ignored.png" is needed for
    // the texture check below to pass.
    PromoteManager::getInstance()->showInhouseAds("ignored.png", true);
    BannerSprite* banner = shownBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), PromoteManager::BANNER_Z_ORDER);
    EXPECT_NE(banner->getPicture()->getTexture(), nullptr) << "banner-promote.jpg";
    EXPECT_EQ(banner->getLinkType(), LinkType::Package);
    EXPECT_EQ(banner->getLink(), SDKOrv::PROMOTED_PACKAGE_ID);

    tap(pictureCentre(banner));
    ASSERT_EQ(callsOf("openPackageGame"), 1u);
    // Taking the front entry also fixes the order: the game is opened before the click is tracked.
    EXPECT_EQ(nativeCalls.front().args, std::vector<std::string>{SDKOrv::PROMOTED_PACKAGE_ID});
    ASSERT_EQ(callsOf("googleTracking"), 1u);
    const auto tracking = std::find_if(nativeCalls.begin(), nativeCalls.end(),
                                       [](const NativeCall& c) { return c.method == "googleTracking"; });
    EXPECT_EQ(tracking->args, (std::vector<std::string>{"UX", "Promote_ClickInhouseBanner", "1"}));
    EXPECT_EQ(flagFile(), std::vector<unsigned char>{1});

    // The old banner has to go first, or the lookup after the next show would find it and say
    // nothing about the flag.
    PromoteManager::getInstance()->hideInhouseAds();
    EXPECT_EQ(shownBanner(), nullptr);
    PromoteManager::getInstance()->showInhouseAds("ignored.png", true);
    EXPECT_EQ(shownBanner(), nullptr) << "a tapped banner is never shown again";
    // Drops what the manager holds in memory, so from here on the tap can be known only from the
    // file.
    PromoteManager::resetForTests();
    PromoteManager::getInstance()->showInhouseAds("ignored.png", false);
    EXPECT_EQ(shownBanner(), nullptr) << "also after a restart";
    // Creation is refused as well once the flag is set, so a caller has to be ready for null.
    EXPECT_EQ(PromoteManager::getInstance()->createInhouseBanner(false), nullptr);

    // The plain banner ignores the flag and remembers nothing.
    PromoteManager::getInstance()->showInhouseAds(PromoteManager::BANNER_PICTURE);
    // The scene held no child before, so one child means that the plain banner was added in spite
    // of the flag.
    ASSERT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(PromoteManagerTest, AnUnreadableOrOddFlagFileIsReadSafely)
{
    // An empty file reads as not clicked and is filled with one zero byte. Content other than 0 or
    // 1 is brought into form: {7, 0} counts as clicked and is rewritten as the single byte 1.
    const struct
    {
        std::vector<unsigned char> content;
        bool clicked;
        std::vector<unsigned char> rewritten;
    } cases[] = {
        {{}, false, {0}},
        {{0}, false, {0}},
        {{1}, true, {1}},
        {{7, 0}, true, {1}},
    };
    for (const auto& c : cases)
    {
        PromoteManager::resetForTests();
        // The content must be in place before the next getInstance, which makes the manager that
        // reads it.
        engine::FileUtils::getInstance().writeDataToFile(c.content, dataPath(PromoteManager::FILE_NAME));
        EXPECT_EQ(PromoteManager::getInstance()->isBannerClicked(), c.clicked);
        EXPECT_EQ(flagFile(), c.rewritten);
    }
}

TEST_F(PromoteManagerTest, HidingWithoutABannerChangesNothingAndIsTheResumeStep)
{
    engine::Node* other = engine::Node::create();
    scene->addChild(other);
    // Run with no banner in the scene, the step must leave the unrelated child where it is.
    PromoteManager::onPauseResume();
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dataPath(PromoteManager::FILE_NAME))) << "the step makes the manager";

    PromoteManager::getInstance()->showInhouseAds("", false);
    ASSERT_NE(shownBanner(), nullptr);
    // Long enough to be still running when the banner is hidden, so a count of zero afterwards
    // means that it was stopped and did not just finish.
    shownBanner()->runAction(engine::DelayTime::create(5.0f));
    BannerSprite* banner = shownBanner();
    // Keeps the banner alive once the scene lets go of it; otherwise the raw pointer in the last
    // check could refer to a destroyed object.
    engine::RefPtr<BannerSprite> keep(banner);
    PromoteManager::onPauseResume();
    EXPECT_EQ(shownBanner(), nullptr);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActionsInTarget(banner), 0u) << "its actions stop";
}

TEST_F(PromoteManagerTest, ATouchOutsideThePictureOpensNothingYetIsTakenAndPassedOn)
{
    BannerSprite* banner = BannerSprite::create();
    ASSERT_NE(banner, nullptr);
    banner->setBannerInfo(PromoteManager::BANNER_PICTURE, "https://example.org/sister", LinkType::Link,
                          BannerPOS::BottomLeft);
    int clicks = 0;
    banner->setClickCallback([&] { ++clicks; });
    scene->addChild(banner, PromoteManager::BANNER_Z_ORDER);
    int below = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Counts the touches that get past the banner. Returning false leaves them unclaimed, so this
    // listener does not disturb what is measured.
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++below;
        return false;
    };
    engine::Node* under = engine::Node::create();
    scene->addChild(under, 1);
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, under);

    const engine::Vec2 outside(300.0f, 900.0f);
    tap(outside);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(nativeCalls.empty());
    EXPECT_EQ(below, 1) << "not swallowed";
    // Asked directly, because neither the counter nor the native calls reveal what the banner
    // returned for the touch.
    engine::RefPtr<engine::Touch> touch(engine::Touch::create(0, outside));
    EXPECT_TRUE(banner->onTouchBegan(touch.get(), nullptr)) << "taken all the same";

    tap(pictureCentre(banner));
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(callsOf("openLink"), 1u);
    EXPECT_EQ(nativeCalls.back().args, std::vector<std::string>{"https://example.org/sister"});
    // Both taps came through, including the one that opened the link, so a hit on the picture is
    // not swallowed either.
    EXPECT_EQ(below, 2);

    // A banner whose picture did not load reacts to nothing.
    BannerSprite* empty = BannerSprite::create();
    empty->setBannerInfo("no-such-picture.png", "x", LinkType::Link, BannerPOS::BottomLeft);
    empty->setClickCallback([&] { ++clicks; });
    scene->addChild(empty);
    // The real banner sits in the bottom left corner, so its picture covers this point and
    // accounts for the second click. A reaction of the empty banner would bring the count to 3.
    tap(engine::Vec2(0.0f, 0.0f));
    EXPECT_EQ(clicks, 2) << "only the real banner's picture at the corner";
}

TEST_F(PromoteManagerTest, PositionsAnchorsAndAutoFitFollowTheWindow)
{
    const engine::Size w = director()->getWinSize();
    BannerSprite* banner = BannerSprite::create();
    EXPECT_EQ(banner->getBannerPos(), BannerPOS::TopCenter);
    EXPECT_EQ(banner->getLinkType(), LinkType::Link);
    // The anchor repeats the position as a fraction of the window, which keeps the picture inside
    // the edges: at the top right, (width, height) goes with (1, 1), so the picture extends left
    // and down from the corner.
    const struct
    {
        BannerPOS pos;
        engine::Vec2 at;
        engine::Vec2 anchor;
    } rows[] = {
        {BannerPOS::TopLeft, {0.0f, w.height}, {0.0f, 1.0f}},
        {BannerPOS::TopRight, {w.width, w.height}, {1.0f, 1.0f}},
        {BannerPOS::BottomLeft, {0.0f, 0.0f}, {0.0f, 0.0f}},
        {BannerPOS::BottomRight, {w.width, 0.0f}, {1.0f, 0.0f}},
        {BannerPOS::TopCenter, {w.width / 2.0f, w.height}, {0.5f, 1.0f}},
        {BannerPOS::BottomCenter, {w.width / 2.0f, 0.0f}, {0.5f, 0.0f}},
    };
    for (const auto& row : rows)
    {
        banner->setBannerPos(row.pos);
        EXPECT_EQ(banner->getPicture()->getPosition(), row.at) << static_cast<int>(row.pos);
        EXPECT_EQ(banner->getPicture()->getAnchorPoint(), row.anchor) << static_cast<int>(row.pos);
    }
    // The loop ended with BottomCenter, so an unhandled value must leave the picture at the sixth
    // row's position.
    banner->setBannerPos(static_cast<BannerPOS>(9));
    EXPECT_EQ(banner->getPicture()->getPosition(), rows[5].at) << "another value leaves the picture";

    // The wide picture is twice the window's width, so fitting scales it by w / 2w = 0.5. The
    // narrow one stays at 1, as fitting shrinks a picture but does not enlarge it.
    writeIcon("wide.png", static_cast<int>(w.width * 2.0f), 40, 0xff00ff00u);
    writeIcon("narrow.png", 100, 40, 0xff00ff00u);
    banner->setImageName(servicePath("wide.png"));
    banner->setAutoFit(true);
    EXPECT_FLOAT_EQ(banner->getPicture()->getScale(), 0.5f);
    // The same banner is used again, so this also shows that the earlier scale of 0.5 does not
    // stick to the next picture.
    banner->setImageName(servicePath("narrow.png"));
    banner->setAutoFit(true);
    EXPECT_FLOAT_EQ(banner->getPicture()->getScale(), 1.0f);
}

} // namespace
