#pragma once
// One drawn cell of a block or of the board: a sprite of the picture "tile_<colour>.png" added to the
// cell's owner node. The sprite is made on first use (at the latest when the owner enters the scene).
// Main thread only.

#include "core/rules/CellColorType.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

#include <string>

namespace engine
{
class Sprite;
}

class CellCom : public engine::Component
{
  public:
    static constexpr const char* COMPONENT_NAME = "CellCom";

    // Null if the component cannot be initialised.
    static CellCom* create(CellColorType colour);
    using engine::Component::init;
    bool init(CellColorType colour);

    virtual CellColorType getCellColorType();
    virtual void setCellColorType(CellColorType colour);
    // True while the sprite shows a colour other than the cell's own (the board's line preview).
    virtual bool getIsWrongSpr();
    virtual void setIsWrongSpr(bool wrong);

    // Shows colour `colour` (hidden for 0); makes the sprite first if needed. Without an owner the
    // sprite cannot be placed, and nothing happens.
    void reloadSprCell(CellColorType colour);
    void changeSprWithCurrentCellColorType();
    void changeSprWithCustomCellColorType(CellColorType colour);
    // Draws the current picture in grey from now on.
    void grayCellSpr();

    void onEnter() override;

    // The cell's sprite; null until first shown.
    engine::Sprite* getSprCell() const
    {
        return sprCell.get();
    }

    // "tile_<colour>.png"; "tile_1.png" for a value that is no colour (0 or past the last colour, as a
    // damaged save may hold), so that such a cell shows as a taken one.
    static std::string tilePictureName(int colour);
    // A sprite of that picture: the sprite-frame of that name, else the picture file; an empty sprite
    // (the engine logs the missing picture) when neither exists.
    static engine::Sprite* createTileSprite(int colour);
    // Width of the picture of colour 1 in design units; 0 when it is missing.
    static float tilePictureWidth();

  protected:
    CellCom();

  private:
    engine::RefPtr<engine::Sprite> sprCell;
    CellColorType cellColorType = CELL_COLOR_NONE;
    bool isWrongSpr = false;
};
