// What the scene graph hands the renderer: drawing order, skipped subtrees, transforms, and the
// pixels of a colour layer and of a fade transition.

#include "EngineTestSupport.h"

#include "engine/scene/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/scene/TransitionFade.h"

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace
{

// A node that draws nothing: its draw() appends its name to a log shared by the whole tree, so the
// log ends up holding the drawing order. The log must outlive the node, which keeps only the
// pointer.
class DrawLog : public Node
{
  public:
    static DrawLog* create(std::vector<std::string>* log, std::string name, AffineTransform* seen = nullptr)
    {
        auto* node = new DrawLog();
        node->log_ = log;
        node->setName(std::move(name));
        node->seen_ = seen;
        // Hands the reference from new to the autorelease pool, so the caller must add the node to
        // a parent to keep it.
        node->autorelease();
        return node;
    }
    void draw(Renderer&, const AffineTransform& nodeToWorld) override
    {
        log_->push_back(getName());
        if (seen_ != nullptr)
            *seen_ = nodeToWorld;
    }

  private:
    std::vector<std::string>* log_ = nullptr;
    AffineTransform* seen_ = nullptr;
};

class RenderContractTest : public EngineTest
{
  public:
    void SetUp() override
    {
        EngineTest::SetUp();
        renderer = Renderer::createHeadless(64, 64);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // renderer; TearDown still runs.
        ASSERT_NE(renderer, nullptr);
        // One design unit is then one pixel, which the readPixel coordinates below rely on.
        renderer->setDesignHeight(64.0f);
        director()->setDesignResolutionSize(64.0f, 64.0f);
        director()->setFrameSize(64.0f, 64.0f);
        director()->setFrameDrawer(renderer.get());
    }
    void TearDown() override
    {
        EngineTest::TearDown(); // scenes go before the renderer
        renderer.reset();
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RenderContractTest, ChildrenBelowZeroThenTheNodeThenTheRestAndHiddenSubtreesSkipped)
{
    std::vector<std::string> log;
    AffineTransform seen;
    DrawLog* parent = DrawLog::create(&log, "parent");
    parent->setPosition(10.0f, 20.0f);
    // Front is added before back, so insertion order alone would give the wrong log.
    parent->addChild(DrawLog::create(&log, "front"), 1);
    parent->addChild(DrawLog::create(&log, "back"), -1);
    DrawLog* hidden = DrawLog::create(&log, "hidden");
    hidden->setVisible(false);
    hidden->addChild(DrawLog::create(&log, "under hidden"));
    parent->addChild(hidden, 0);
    DrawLog* scaled = DrawLog::create(&log, "scaled", &seen);
    scaled->setScale(2.0f);
    scaled->setPosition(1.0f, 1.0f);
    parent->addChild(scaled, 2);
    scene->addChild(parent);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"back", "parent", "front", "scaled"}));
    // Scale first, then each position: (1, 1) becomes (2, 2), then (3, 3) in the parent and (13,
    // 23) in the world.
    const Vec2 corner = seen.apply(Vec2(1.0f, 1.0f));
    EXPECT_EQ(corner, scaled->convertToWorldSpace(Vec2(1.0f, 1.0f)));
    EXPECT_EQ(corner, Vec2(13.0f, 23.0f));
}

TEST_F(RenderContractTest, ColourLayerFillsItsBoxAndTheFadeCoversTheScreenHalfWay)
{
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    LayerColor* corner = LayerColor::create(Color4B(0, 0, 255, 255), 16.0f, 16.0f);
    scene->addChild(corner);
    frames(1);
    EXPECT_EQ(renderer->readPixel(40, 20), Color4B(255, 0, 0, 255));
    // Row 60 from the top is row 3 from the bottom, inside the 16 × 16 box; (40, 20) lies outside
    // it.
    EXPECT_EQ(renderer->readPixel(4, 60), Color4B(0, 0, 255, 255)); // bottom left, y from the top

    Scene* next = Scene::create();
    next->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
    director()->replaceScene(TransitionFade::create(0.2f, next, Color3B{255, 255, 255}));
    frames(6); // 0.1 s: all white
    EXPECT_EQ(renderer->readPixel(40, 20), Color4B(255, 255, 255, 255));
    // The other 0.1 s takes the white away again, after which the director runs the plain scene
    // and no longer the transition.
    frames(6);
    EXPECT_EQ(renderer->readPixel(40, 20), Color4B(0, 255, 0, 255));
    EXPECT_EQ(director()->getRunningScene(), next);
}

} // namespace
