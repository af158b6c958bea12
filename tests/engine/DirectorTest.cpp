#include "EngineTestSupport.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/render/FrameDrawer.h"
#include "engine/scene/Layer.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/TransitionFade.h"

#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace
{

int g_liveScenes = 0;

// A scene that logs its life cycle and counts live instances.
class TracingScene : public Scene
{
  public:
    static TracingScene* create(std::vector<std::string>* log, std::string name)
    {
        auto* scene = new TracingScene();
        scene->init();
        scene->log_ = log;
        scene->name_ = std::move(name);
        scene->autorelease();
        return scene;
    }
    ~TracingScene() override
    {
        --g_liveScenes;
        if (log_ != nullptr)
            log_->push_back("destroyed " + name_);
    }
    void onEnter() override
    {
        Scene::onEnter();
        if (log_ != nullptr)
            log_->push_back("enter " + name_);
    }
    void onExit() override
    {
        if (log_ != nullptr)
            log_->push_back("exit " + name_);
        Scene::onExit();
    }

  private:
    TracingScene()
    {
        ++g_liveScenes;
    }
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

using Log = std::vector<std::string>;

class DirectorTest : public EngineTest
{
  public:
    void TearDown() override
    {
        EngineTest::TearDown(); // scenes still log while they go
        log.clear();
    }
    Log log;
};

TEST_F(DirectorTest, FixedHeightPolicyKeepsTheDesignHeightVisible)
{
    struct Case
    {
        float pixelWidth, pixelHeight, visibleWidth;
    };
    const Case cases[] = {
        {405, 720, 639.0f}, {1080, 1920, 639.0f}, {640, 1136, 640.0f}, {1136, 1136, 1136.0f}, {768, 1024, 852.0f}};
    for (const Case& c : cases)
    {
        director()->setFrameSize(c.pixelWidth, c.pixelHeight);
        const Size visible = director()->getVisibleSize();
        EXPECT_NEAR(visible.width, c.visibleWidth, 1e-3f) << c.pixelWidth << "x" << c.pixelHeight;
        EXPECT_EQ(visible.height, 1136.0f);
        EXPECT_EQ(director()->getWinSize(), visible);
        EXPECT_EQ(director()->getVisibleOrigin(), Vec2::zero());
    }
    director()->setFrameSize(405, 720);
    const Vec2 topLeft = director()->convertFramePointToWorld(0.0f, 0.0f);
    EXPECT_NEAR(topLeft.y, 1136.0f, 1e-3f);
    const Vec2 bottomRight = director()->convertFramePointToWorld(405.0f, 720.0f);
    EXPECT_NEAR(bottomRight.x, 639.0f, 1e-3f);
    EXPECT_NEAR(bottomRight.y, 0.0f, 1e-3f);
    director()->setFrameSize(0, 720); // ignored
    EXPECT_EQ(director()->getFrameSize(), Size(405, 720));
}

TEST_F(DirectorTest, HeadlessFramesAdvanceExactlyOneIntervalWhateverTheDt)
{
    director()->mainLoop(5.0f);
    EXPECT_FLOAT_EQ(director()->getDeltaTime(), 1.0f / 60.0f);
    for (int i = 1; i < 600; ++i)
        director()->mainLoop(0.0f);
    EXPECT_EQ(director()->getTotalFrames(), 600u);
    EXPECT_NEAR(director()->getGameTime(), 10.0, 1e-4);
}

TEST_F(DirectorTest, PauseStopsTheFrameLoopUntilResumed)
{
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(0.1f, Vec2(10.0f, 0.0f)));
    frames(3);
    director()->pause();
    frames(30);
    EXPECT_EQ(director()->getTotalFrames(), 3u);
    EXPECT_LT(node->getPositionX(), 10.0f);
    director()->resume();
    frames(3);
    EXPECT_EQ(node->getPositionX(), 10.0f);
}

TEST_F(DirectorTest, ReplacedSceneExitsAndIsReleasedAtTheNextFrame)
{
    director()->reset();
    director()->setHeadless(true);
    director()->runWithScene(TracingScene::create(&log, "a"));
    EXPECT_EQ(log, (Log{"enter a"}));
    director()->replaceScene(TracingScene::create(&log, "b"));
    EXPECT_EQ(log, (Log{"enter a"}));
    frames(1); // the old scene goes at the end of the frame that replaced it
    EXPECT_EQ(log, (Log{"enter a", "exit a", "enter b", "destroyed a"}));
}

TEST_F(DirectorTest, FadeKeepsTheOldSceneUntilItEndsThenReleasesIt)
{
    director()->reset();
    director()->setHeadless(true);
    director()->runWithScene(TracingScene::create(&log, "old"));
    Scene* next = TracingScene::create(&log, "new");
    TransitionFade* fade = TransitionFade::create(0.3f, next);
    director()->replaceScene(fade);
    frames(1); // the transition starts: the new scene enters, the old one stays on screen
    EXPECT_EQ(log, (Log{"enter old", "enter new"}));
    EXPECT_EQ(director()->getRunningScene(), fade);
    EXPECT_TRUE(director()->isInTransition());
    frames(8);
    EXPECT_EQ(fade->getFadeOpacity(), 255); // 0.15 s, half way: all colour
    frames(8);
    EXPECT_EQ(log.size(), 2u);
    frames(1); // 18 frames: 0.3 s of transition
    EXPECT_EQ(log, (Log{"enter old", "enter new", "exit old", "destroyed old"}));
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_TRUE(next->isRunning());
}

TEST_F(DirectorTest, SceneChangeObserverSeesEachRunningSceneButNoTransition)
{
    director()->reset();
    director()->setHeadless(true);
    std::vector<Scene*> seen;
    director()->setSceneChangeObserver([&](Scene* s) { seen.push_back(s); });
    Scene* first = Scene::create();
    director()->runWithScene(first);
    Scene* second = Scene::create();
    director()->replaceScene(second);
    frames(1);
    Scene* third = Scene::create();
    director()->replaceScene(TransitionFade::create(0.05f, third));
    frames(5);
    EXPECT_EQ(seen, (std::vector<Scene*>{first, second, third}));
}

TEST_F(DirectorTest, ReplacingDuringAFadeExitsAndReleasesBothScenesOfTheFade)
{
    director()->reset();
    director()->setHeadless(true);
    director()->runWithScene(TracingScene::create(&log, "old"));
    director()->replaceScene(TransitionFade::create(1.0f, TracingScene::create(&log, "halfway")));
    frames(5);
    director()->replaceScene(TracingScene::create(&log, "last"));
    frames(1);
    EXPECT_EQ(log, (Log{"enter old", "enter halfway", "exit old", "destroyed old", "exit halfway", "destroyed halfway",
                        "enter last"}));
    EXPECT_FALSE(director()->isInTransition());
}

TEST_F(DirectorTest, FadeReplacedByAFadeStillExitsTheSceneItWasBringingIn)
{
    director()->reset();
    director()->setHeadless(true);
    director()->runWithScene(TracingScene::create(&log, "old"));
    director()->replaceScene(TransitionFade::create(0.1f, TracingScene::create(&log, "first")));
    frames(3);
    // The first fade would end while the second one runs: the scene it was bringing in never
    // becomes the running one, so it must leave with the first fade.
    director()->replaceScene(TransitionFade::create(0.2f, TracingScene::create(&log, "second")));
    frames(15);
    EXPECT_EQ(log, (Log{"enter old", "enter first", "enter second", "exit old", "destroyed old", "exit first",
                        "destroyed first"}));
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_TRUE(director()->getRunningScene()->isRunning());
}

TEST_F(DirectorTest, AThousandFadedReplacementsLeaveOneLiveScene)
{
    director()->reset();
    director()->setHeadless(true);
    g_liveScenes = 0;
    director()->runWithScene(TracingScene::create(nullptr, "first"));
    for (int i = 0; i < 1000; ++i)
    {
        Scene* next = TracingScene::create(nullptr, "next");
        // Something on every scene that holds references: a child, an action, a listener.
        Node* child = Node::create();
        next->addChild(child);
        child->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](Touch*, Event*) { return true; };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, child);
        if (i % 2 == 0)
            director()->replaceScene(TransitionFade::create(1.0f / 30.0f, next));
        else
            director()->replaceScene(next);
        frames(3);
    }
    EXPECT_EQ(g_liveScenes, 1);
    EXPECT_EQ(director()->getEventDispatcher()->getListenerCount(), 1u);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 1u);
    director()->reset();
    EXPECT_EQ(g_liveScenes, 0);
}

TEST_F(DirectorTest, SceneMayReplaceItselfFromItsOwnCallback)
{
    director()->reset();
    director()->setHeadless(true);
    TracingScene* first = TracingScene::create(&log, "a");
    director()->runWithScene(first);
    first->runAction(CallFunc::create([&] { director()->replaceScene(TracingScene::create(&log, "b")); }));
    frames(2);
    EXPECT_EQ(log, (Log{"enter a", "exit a", "destroyed a", "enter b"}));
}

TEST_F(DirectorTest, FrameQueueRunsFirstThenActionsThenDrawing)
{
    struct Drawer : FrameDrawer
    {
        std::vector<std::string>* log;
        void drawFrame(Scene* drawn) override
        {
            log->push_back(drawn != nullptr ? "draw" : "draw nothing");
        }
    };
    Drawer drawer;
    drawer.log = &log;
    director()->setFrameDrawer(&drawer);
    director()->getScheduler()->performFunctionInMainThread([&] { log.push_back("queued"); });
    scene->runAction(CallFunc::create([&] { log.push_back("action"); }));
    frames(1);
    EXPECT_EQ(log, (Log{"queued", "action", "draw"}));
    director()->setFrameDrawer(nullptr);
    director()->end();
    EXPECT_TRUE(director()->isEnding());
}

} // namespace
