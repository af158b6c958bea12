#pragma once
// The art gallery of `tilvane --gallery`: one scene showing every frame of the game's sprite
// sheets at a readable size, each with its name under it, so a person can judge all the art at
// once (windowed, or headless with --screenshot).

#include "engine/runtime/Application.h"

#include <string>
#include <vector>

namespace engine
{
class Scene;
}

namespace desktop
{

// The sheets the gallery shows, in order.
const std::vector<std::string>& galleryPlists();

// Loads the sheets (a missing one is logged and skipped) and builds the gallery scene
// (autoreleased). Needs the director's frame size set; never nullptr.
engine::Scene* createGalleryScene(const std::vector<std::string>& plists = galleryPlists());

// The application of `tilvane --gallery`: starts straight into the gallery scene.
class GalleryApplication : public engine::Application
{
  public:
    bool applicationDidFinishLaunching() override;
};

} // namespace desktop
