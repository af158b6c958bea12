#pragma once
// The root of what the director shows: a node the size of the visible area (design units).
//
// Layout box: a scene that names the part of its own coordinates its layout was made for
// (setLayoutBox) keeps that layout for its life. When the visible size changes (a resized window,
// a turned phone), the director calls onVisibleSizeChanged(), which then fits the box, centred
// and scaled down where it is too large (never up), into the new visible area, and the bands
// around it are filled with the letterbox colour, over anything of the scene that strays there.
// Touches reach the nodes through the same transform, so the fitted scene plays as it shows. A
// scene that names no box stays as it is, drawn from the bottom left as before.

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine
{

class Scene : public Node
{
  public:
    static Scene* create();
    // Takes the director's visible size as content size and layout box.
    bool init() override;
    // The scene's class name as a trace reports it ("SceneGameplay"): by default the class of the
    // object without its namespace, so every scene has one; a scene may say otherwise.
    virtual std::string getClassName() const;

    const Rect& getLayoutBox() const
    {
        return layoutBox_;
    }
    // The visible area when the scene was made, until setLayoutBox().
    // A box with no area is ignored. From now on the scene keeps its layout; it is fitted to the
    // visible area at once.
    void setLayoutBox(const Rect& box);
    bool keepsLayout() const
    {
        return keepsLayout_;
    }
    // The colour of the bands beside the fitted box (transparent, the default: none drawn).
    void setLetterboxColor(const Color4B& color);
    const Color4B& getLetterboxColor() const
    {
        return letterboxColor_;
    }
    // The director's call after the visible size has changed to `visible`: a scene that keeps its
    // layout fits it; any other does nothing.
    virtual void onVisibleSizeChanged(const Size& visible);
    // The scale and position that show `box` centred in a visible area of `visible` (origin at
    // (0, 0)): the largest scale up to 1 at which the whole box shows.
    static float fitScale(const Rect& box, const Size& visible);
    static Vec2 fitPosition(const Rect& box, const Size& visible);

    // Draws the scene, then the letterbox bands.
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  protected:
    Scene() = default;
    // Sets scale and position so that the layout box fits `visible`.
    void fitLayoutBox(const Size& visible);

  private:
    Rect layoutBox_;
    bool keepsLayout_ = false;
    Color4B letterboxColor_{0, 0, 0, 0};
};

} // namespace engine
