/*
 * Checks the director through its public calls: the fit of the design area to the frame size, the
 * fixed step of headless frames, scene replacement, transitions and the two scene observers. The
 * fixture starts with a plain running scene; tests of the life cycle reset the director and run
 * scenes that write enter, exit and destruction into one shared log. A replacement is only
 * requested by the call, so a test steps frames before it compares the log. Frames last 1/60 s,
 * which turns a duration into a frame count: 0.3 s is 18 frames.
 */
#include "EngineTestSupport.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/render/FrameDrawer.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Layer.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/TransitionScene.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace
{

// Changed only by the constructor and destructor of TracingScene; a plain Scene is not counted.
// The value carries over between tests, so a test that reads it must set its own starting point.
int g_liveScenes = 0;

// A scene that logs its life cycle and counts live instances.
class TracingScene : public Scene
{
  public:
    // A null log turns the logging off while the live count goes on. The scene comes back
    // autoreleased, so the caller holds no reference of its own: pass it to the director or a
    // transition before frames run, or keep it in a RefPtr.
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
        // The entry is written at deletion, not at exit, so its place in the log tells when the
        // last reference went.
        --g_liveScenes;
        if (log_ != nullptr)
            log_->push_back("destroyed " + name_);
    }
    void onEnter() override
    {
        // The base call comes first, so the hook finds a scene that has already entered and may
        // add children to it or ask the director about it.
        Scene::onEnter();
        if (log_ != nullptr)
            log_->push_back("enter " + name_);
        if (enterHook)
            enterHook();
    }
    void onExit() override
    {
        if (log_ != nullptr)
            log_->push_back("exit " + name_);
        Scene::onExit();
    }

    void onEnterTransitionDidFinish() override
    {
        Scene::onEnterTransitionDidFinish();
        ++transitionsFinished;
    }
    std::function<void()> enterHook;
    int transitionsFinished = 0;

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
    // Scenes hold a raw pointer to this and write to it from their destructors, so it has to
    // outlive them; as a member it is still there when the base TearDown resets the director.
    Log log;
};

TEST_F(DirectorTest, FixedHeightPolicyKeepsTheDesignHeightVisible)
{
    struct Case
    {
        float pixelWidth, pixelHeight, visibleWidth;
    };
    // The visible width is 1136 * pixelWidth / pixelHeight. For 405 x 720 that is 1136 * 405 / 720
    // = 639, and for 768 x 1024 it is 852. The height stays at 1136 whatever the shape.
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
    // Frame points count y downwards from the top, world points upwards from the bottom, so frame
    // (0, 0) has world y 1136 and frame (405, 720) becomes (639, 0).
    const Vec2 topLeft = director()->convertFramePointToWorld(0.0f, 0.0f);
    EXPECT_NEAR(topLeft.y, 1136.0f, 1e-3f);
    const Vec2 bottomRight = director()->convertFramePointToWorld(405.0f, 720.0f);
    EXPECT_NEAR(bottomRight.x, 639.0f, 1e-3f);
    EXPECT_NEAR(bottomRight.y, 0.0f, 1e-3f);
    director()->setFrameSize(0, 720); // ignored
    EXPECT_EQ(director()->getFrameSize(), Size(405, 720));
}

// A scene that keeps its layout (640 x 1136 here) shows it centred, scaled down only where it
// would not fit; touches land on the layout where they show. A touch in progress
// ends as a cancel when the visible size changes, and only then.
TEST_F(DirectorTest, AResizeFitsTheSceneCentredAndCancelsTheTouchesInProgress)
{
    scene->setLayoutBox(Rect(0.0f, 0.0f, 640.0f, 1136.0f));
    std::vector<std::string> touches;
    Vec2 local;
    auto* listener = EventListenerTouchOneByOne::create();
    // Returning true claims the touch; without that neither the ended nor the cancelled callback
    // would follow. The point is kept in the scene's own space to compare it with the layout
    // later.
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        local = scene->convertToNodeSpace(touch->getLocation());
        return true;
    };
    listener->onTouchEnded = [&](Touch*, Event*) { touches.push_back("ended"); };
    listener->onTouchCancelled = [&](Touch*, Event*) { touches.push_back("cancelled"); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);

    struct Case
    {
        float pixelWidth, pixelHeight, scale, x, y;
    };
    // The scale is the smaller of 1 and visible width / 640, and the rest is split evenly. At 320
    // x 1136 the scale is 0.5, the layout is 568 high and y is (1136 - 568) / 2 = 284. At 1280 x
    // 720 the visible width is 2019.56, so x is (2019.56 - 640) / 2 = 689.78.
    const Case cases[] = {
        {1136, 1136, 1.0f, 248.0f, 0.0f}, // wider: bands left and right
        {320, 1136, 0.5f, 0.0f, 284.0f},  // narrower: shrunk, bands above and below
        {1280, 720, 1.0f, 689.78f, 0.0f}, // turned
        {640, 1136, 1.0f, 0.0f, 0.0f},    // back to the size it was made for
    };
    const Vec2 layoutPoint(500.0f, 300.0f);
    for (const Case& c : cases)
    {
        // Each case starts from the size the one before it left. Neighbouring rows therefore need
        // different visible widths, or the resize would not cancel this touch.
        director()->injectTouchBegan(scene->convertToWorldSpace(Vec2(10.0f, 10.0f)));
        director()->setFrameSize(c.pixelWidth, c.pixelHeight);
        EXPECT_EQ(touches, std::vector<std::string>{"cancelled"}) << c.pixelWidth << "x" << c.pixelHeight;
        touches.clear();
        EXPECT_NEAR(scene->getScale(), c.scale, 1e-4f);
        EXPECT_NEAR(scene->getPosition().x, c.x, 0.01f);
        EXPECT_NEAR(scene->getPosition().y, c.y, 0.01f);
        // Maps the layout point to the screen by hand, so the check does not lean on the scene's
        // own conversion. In the narrow case (500, 300) shows at (250, 434).
        const Vec2 shown(c.x + c.scale * layoutPoint.x, c.y + c.scale * layoutPoint.y);
        director()->injectTouchBegan(shown);
        EXPECT_NEAR(local.x, layoutPoint.x, 0.01f);
        EXPECT_NEAR(local.y, layoutPoint.y, 0.01f);
        director()->injectTouchEnded(shown);
        touches.clear();
    }
    // Twice the pixels, the same visible size: nothing moves, the touch goes on.
    director()->injectTouchBegan(Vec2(10.0f, 10.0f));
    director()->setFrameSize(1280, 2272);
    director()->injectTouchEnded(Vec2(10.0f, 10.0f));
    EXPECT_EQ(touches, std::vector<std::string>{"ended"});
}

TEST_F(DirectorTest, HeadlessFramesAdvanceExactlyOneIntervalWhateverTheDt)
{
    // A headless frame ignores the time passed in: 5 s here and 0 s in the loop both count as 1/60
    // s. This call is the first of the 600 frames, so the loop starts at 1.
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
    // The move needs 0.1 s, which is 6 frames: 3 run before the pause and 3 after it. Had the 30
    // paused frames counted, the node would have arrived before resume.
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
    // Drops the fixture's scene so that the log covers a run from the very first scene. Headless
    // mode is set again after the reset, in the same order as in SetUp.
    director()->reset();
    director()->setHeadless(true);
    director()->runWithScene(TracingScene::create(&log, "a"));
    EXPECT_EQ(log, (Log{"enter a"}));
    // Only a request: the log is unchanged until a frame runs. In that frame the old scene exits
    // before the new one enters.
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
    // While a transition runs, the running scene is the incoming one, not the transition, which
    // has a getter of its own.
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_EQ(director()->getRunningTransition(), fade);
    EXPECT_TRUE(director()->isInTransition());
    // With the starting frame this makes 9 of 18 frames. The opacity peaks there, which hides the
    // change from the old picture to the new one.
    frames(8);
    EXPECT_EQ(fade->getFadeOpacity(), 255); // 0.15 s, half way: all colour
    frames(8);
    // At frame 17 the old scene has still not exited, although it stopped showing at half way; its
    // exit belongs to the end of the fade.
    EXPECT_EQ(log.size(), 2u);
    frames(1); // 18 frames: 0.3 s of transition
    EXPECT_EQ(log, (Log{"enter old", "enter new", "exit old", "destroyed old"}));
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_TRUE(next->isRunning());
}

TEST_F(DirectorTest, DuringAFadeTheIncomingSceneIsTheRunningScene)
{
    // A scene that opens a popup on the running scene when it enters (as a game's start-up dialog
    // does): the popup must land on that scene, not on the fade, and outlive the fade.
    director()->reset();
    director()->setHeadless(true);
    director()->runWithScene(TracingScene::create(&log, "old"));
    TracingScene* next = TracingScene::create(&log, "new");
    // Keeps the popup alive until the hook adds it during the frame, and keeps the pointer valid
    // for the checks at the end.
    RefPtr<Node> popup(Node::create());
    Scene* runningInOnEnter = nullptr;
    next->enterHook = [&] {
        // Read inside the hook because the answer matters at this very moment: the director must
        // already name the new scene while that scene is entering.
        runningInOnEnter = director()->getRunningScene();
        director()->getRunningScene()->addChild(popup.get());
    };
    director()->replaceScene(TransitionFade::create(0.3f, next));
    frames(1);
    EXPECT_EQ(runningInOnEnter, next);
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_TRUE(director()->isInTransition());
    frames(20);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(popup->getParent(), next);
    EXPECT_TRUE(popup->isRunning());
}

TEST_F(DirectorTest, FadeToTheRunningSceneItselfLeavesItRunning)
{
    director()->reset();
    director()->setHeadless(true);
    TracingScene* only = TracingScene::create(&log, "only");
    director()->runWithScene(only);
    Node* mover = Node::create();
    only->addChild(mover);
    // Moves 60 units a second, so one unit a frame. The 6 frames after the fade must add 6 units,
    // which they would not if the fade had cleaned up the scene's actions.
    mover->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(60.0f, 0.0f))));
    director()->replaceScene(TransitionFade::create(0.1f, only));
    frames(10);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(director()->getRunningScene(), only);
    EXPECT_TRUE(only->isRunning());
    EXPECT_EQ(log, (Log{"enter only"})) << "it never left, so it neither exits nor enters again";
    const float x = mover->getPositionX();
    frames(6);
    EXPECT_NEAR(mover->getPositionX(), x + 6.0f, 1e-3f) << "not cleaned up: its actions still run";
}

TEST_F(DirectorTest, BackKeyDuringAFadeReachesTheIncomingSceneOnly)
{
    std::vector<std::string> heard;
    auto listenOn = [&](Scene* s, const std::string& name) {
        auto* keys = EventListenerKeyboard::create();
        // The name is captured by copy because the listener is called after this helper has
        // returned, when the parameter is gone.
        keys->onKeyPressed = [&heard, name](int, Event*) { heard.push_back(name); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, s);
    };
    listenOn(scene, "old");
    Scene* next = Scene::create();
    listenOn(next, "new");
    director()->replaceScene(TransitionFade::create(0.3f, next));
    frames(3);
    // Frame 3 of 18, so both scenes are still alive and both listeners registered. Without this
    // guard the key check could pass simply because the old scene had left.
    ASSERT_TRUE(director()->isInTransition());
    director()->injectKeyPressed(KeyCode::BACK);
    EXPECT_EQ(heard, (std::vector<std::string>{"new"}));
}

// A transition the director has never heard of: it only has to derive from TransitionScene.
class Wipe : public TransitionScene
{
  public:
    // Adds nothing to the base but a way to create it: progress, the change of the shown scene and
    // the ending are all inherited.
    static Wipe* create(float duration, Scene* scene)
    {
        auto* wipe = new Wipe();
        return autoreleaseIfInit(wipe, wipe->initWithDuration(duration, scene));
    }
};

TEST_F(DirectorTest, AnyTransitionIsRunByTheDirectorThroughItsBase)
{
    struct Drawer : FrameDrawer
    {
        std::vector<float> progress; // of each transition frame drawn
        std::vector<Scene*> scenes;  // what each other frame drew
        void drawFrame(Scene* drawn) override
        {
            // The director passes the transition itself while one runs and the plain scene
            // otherwise; the cast sorts the frames into the two lists.
            if (auto* transition = dynamic_cast<TransitionScene*>(drawn))
                progress.push_back(transition->getProgress());
            else
                scenes.push_back(drawn);
        }
    };
    Drawer drawer;
    director()->setFrameDrawer(&drawer);
    std::vector<Scene*> seen;
    director()->setSceneChangeObserver([&](Scene* s) { seen.push_back(s); });
    TracingScene* next = TracingScene::create(nullptr, "next");
    Wipe* wipe = Wipe::create(0.1f, next);
    director()->replaceScene(wipe);
    // The duration is 6 frames, so progress is now 3/6, the point from which the base reports the
    // incoming scene as the one shown.
    frames(3);
    EXPECT_EQ(director()->getRunningTransition(), wipe);
    EXPECT_EQ(wipe->getOutScene(), scene);
    EXPECT_EQ(wipe->getShownScene(), next) << "past half way";
    EXPECT_TRUE(seen.empty()) << "told when the transition has ended";
    EXPECT_EQ(next->transitionsFinished, 0);
    // Seven frames in all. The first five draw the transition at 1/6 to 5/6; the sixth ends it
    // before drawing, so the sixth and seventh draw the new scene and progress 1 is never drawn.
    frames(4);
    ASSERT_EQ(drawer.progress.size(), 5u);
    EXPECT_NEAR(drawer.progress[0], 1.0f / 6.0f, 1e-4f);
    EXPECT_NEAR(drawer.progress[4], 5.0f / 6.0f, 1e-4f);
    EXPECT_EQ(drawer.scenes, (std::vector<Scene*>{next, next}));
    EXPECT_EQ(seen, std::vector<Scene*>{next});
    EXPECT_EQ(next->transitionsFinished, 1);
    // The drawer is a local, so the director must let go of its pointer before the test returns.
    director()->setFrameDrawer(nullptr);

    // What a transition cannot bring in.
    EXPECT_EQ(TransitionFade::create(0.1f, nullptr), nullptr);
    // A transition cannot be the incoming scene of another one; create returns null for that, as
    // it does for a null scene.
    EXPECT_EQ(TransitionFade::create(0.1f, Wipe::create(0.1f, Scene::create())), nullptr);
}

TEST_F(DirectorTest, SceneChangeObserverSeesEachRunningSceneButNoTransition)
{
    director()->reset();
    director()->setHeadless(true);
    std::vector<Scene*> seen;
    // Set after the reset and before the first scene runs, so the list starts with that scene and
    // does not hold the fixture's.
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

TEST_F(DirectorTest, RunningSceneObserverNamesEachSceneAheadOfItsEntry)
{
    // A trace names a screen before what the screen does on entering, also when it fades in.
    director()->reset();
    director()->setHeadless(true);
    // Logs the class name, not the name given to create, so both tracing scenes read the same
    // here; the enter lines tell them apart.
    director()->setRunningSceneObserver([&](Scene* s) { log.push_back("running " + s->getClassName()); });
    TracingScene* first = TracingScene::create(&log, "first");
    director()->runWithScene(first);
    EXPECT_EQ(log, (Log{"running TracingScene", "enter first"}));
    log.clear();
    director()->replaceScene(TracingScene::create(&log, "second"));
    frames(1);
    EXPECT_EQ(log, (Log{"exit first", "running TracingScene", "enter second", "destroyed first"}));
    log.clear();
    // A plain Scene writes nothing itself, so what the log gains comes from the observer and from
    // the scene that leaves.
    director()->replaceScene(TransitionFade::create(0.1f, Scene::create()));
    frames(1);
    EXPECT_EQ(log, (Log{"running Scene"})) << "told as the fade starts";
    frames(10);
    EXPECT_EQ(log, (Log{"running Scene", "exit second", "destroyed second"})) << "and not again when it ends";
    log.clear();
    // A fade to the scene already running plays its effect only: no new screen.
    director()->replaceScene(TransitionFade::create(0.1f, director()->getRunningScene()));
    frames(10);
    EXPECT_TRUE(log.empty());
    director()->setRunningSceneObserver(nullptr);
}

TEST_F(DirectorTest, ReplacingDuringAFadeExitsAndReleasesBothScenesOfTheFade)
{
    director()->reset();
    director()->setHeadless(true);
    director()->runWithScene(TracingScene::create(&log, "old"));
    director()->replaceScene(TransitionFade::create(1.0f, TracingScene::create(&log, "halfway")));
    frames(5);
    // Five of 60 frames into the fade both of its scenes are alive. A plain replacement lets
    // neither stay: the old scene goes first, then the incoming one, and both are destroyed before
    // the last one enters.
    director()->replaceScene(TracingScene::create(&log, "last"));
    frames(1);
    EXPECT_EQ(log, (Log{"enter old", "enter halfway", "exit old", "destroyed old", "exit halfway", "destroyed halfway",
                        "enter last"}));
    EXPECT_FALSE(director()->isInTransition());
}

TEST_F(DirectorTest, FadeCutShortByAFadeGoesOnFromWhatShowsAndExitsTheOtherScene)
{
    struct Case
    {
        const char* when;
        int framesIntoFirstFade; // of 12
        Log expected;
    };
    // At 3 of 12 frames the old scene still shows, so the second fade starts from it and the
    // barely seen first scene exits at once. At 9 of 12 the roles are swapped. The scene that
    // shows stays until the second fade ends.
    const Case cases[] = {
        {"first half: the old scene shows",
         3,
         {"enter old", "enter first", "exit first", "destroyed first", "enter second", "exit old", "destroyed old"}},
        {"second half: the first scene shows",
         9,
         {"enter old", "enter first", "exit old", "destroyed old", "enter second", "exit first", "destroyed first"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.when);
        director()->reset();
        director()->setHeadless(true);
        // Has to follow the reset, which destroys the scenes of the previous case and so still
        // writes to the log.
        log.clear();
        director()->runWithScene(TracingScene::create(&log, "old"));
        director()->replaceScene(TransitionFade::create(0.2f, TracingScene::create(&log, "first")));
        frames(c.framesIntoFirstFade);
        TracingScene* second = TracingScene::create(&log, "second");
        director()->replaceScene(TransitionFade::create(0.2f, second));
        frames(1);
        EXPECT_EQ(director()->getRunningScene(), second);
        frames(12);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(director()->isInTransition());
        EXPECT_TRUE(second->isRunning());
    }
}

TEST_F(DirectorTest, AThousandFadedReplacementsLeaveOneLiveScene)
{
    director()->reset();
    director()->setHeadless(true);
    // Zeroed after the reset, when no tracing scene is left; a scene that died later would push
    // the count below the true number.
    g_liveScenes = 0;
    director()->runWithScene(TracingScene::create(nullptr, "first"));
    for (int i = 0; i < 1000; ++i)
    {
        Scene* next = TracingScene::create(nullptr, "next");
        // Something on every scene that holds references: a child, an action, a listener.
        Node* child = Node::create();
        next->addChild(child);
        // An action that never ends by itself, so only the clean-up of its scene can remove it. A
        // scene left behind would show up in the action and listener counts as well as in the
        // scene count.
        child->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](Touch*, Event*) { return true; };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, child);
        if (i % 2 == 0)
            director()->replaceScene(TransitionFade::create(1.0f / 30.0f, next));
        else
            director()->replaceScene(next);
        // The fade lasts 2 frames, so 3 are enough to finish either kind of replacement before the
        // next one is asked for.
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
    // The request is made while the scene's own action is running. It is carried out in the next
    // frame, so the scene is not destroyed underneath its callback.
    first->runAction(CallFunc::create([&] { director()->replaceScene(TracingScene::create(&log, "b")); }));
    frames(2);
    // Here the old scene is destroyed before the new one enters. When the replacement is asked for
    // before any frame has run, the destruction comes last instead.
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
