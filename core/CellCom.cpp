/*
 * Keeps a cell's own colour apart from the colour its sprite shows, so that a preview can show
 * another one and go back. Changes of picture go through reloadSprCell, which also makes the
 * sprite, and entering the scene calls it with the cell's own colour. The static helpers find the
 * tile pictures without needing a cell, and BlockCom uses them for its shadow and its scale.
 */
#include "core/CellCom.h"

#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

CellCom::CellCom()
{
    setName(COMPONENT_NAME);
}

CellCom* CellCom::create(CellColorType colour)
{
    auto* cell = new CellCom();
    return autoreleaseIfInit(cell, cell->init(colour));
}

bool CellCom::init(CellColorType colour)
{
    if (!engine::Component::init())
    {
        return false;
    }
    cellColorType = colour;
    return true;
}

CellColorType CellCom::getCellColorType()
{
    return cellColorType;
}

// Only stores the colour; the sprite keeps its picture until the next reload.
void CellCom::setCellColorType(CellColorType colour)
{
    cellColorType = colour;
}

bool CellCom::getIsWrongSpr()
{
    return isWrongSpr;
}

void CellCom::setIsWrongSpr(bool wrong)
{
    isWrongSpr = wrong;
}

std::string CellCom::tilePictureName(int colour)
{
    // A damaged or newer save can hold a colour the game has no picture for: the cell is still a
    // taken cell for the rules and looks like one, in the first colour.
    if (colour < CELL_COLOR_FIRST || colour > CELL_COLOR_LAST)
    {
        colour = CELL_COLOR_FIRST;
    }
    return "tile_" + std::to_string(colour) + ".png";
}

engine::Sprite* CellCom::createTileSprite(int colour)
{
    const std::string name = tilePictureName(colour);
    engine::Sprite* sprite = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name) != nullptr
                                 ? engine::Sprite::createWithSpriteFrameName(name)
                                 : engine::Sprite::create(name);
    // A missing picture (logged by the engine) still gets a sprite, so that the cell can be shown, hidden
    // and moved like any other.
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

float CellCom::tilePictureWidth()
{
    // Colour 1 stands for all colours here, so a scale derived from this width suits the others
    // only if their pictures are equally wide.
    const std::string name = tilePictureName(CELL_COLOR_1);
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name))
    {
        return frame->getOriginalSize().width;
    }
    engine::Sprite* sprite = engine::Sprite::create(name);
    return sprite != nullptr ? sprite->getContentSize().width : 0.0f;
}

void CellCom::reloadSprCell(CellColorType colour)
{
    engine::Node* owner = getOwner();
    if (owner == nullptr)
    {
        return;
    }
    if (!sprCell)
    {
        // Colour 1 is just a start: the code below sets the asked picture or hides the sprite.
        sprCell = createTileSprite(CELL_COLOR_1);
        sprCell->setPosition(0.0f, 0.0f);
        owner->addChild(sprCell.get());
    }
    // Set before the early return, so a cell of colour 3 hidden with colour 0 also counts as
    // wrong.
    isWrongSpr = colour != cellColorType;
    if (colour == CELL_COLOR_NONE)
    {
        sprCell->setVisible(false);
        return;
    }
    // Undoes the hiding by an earlier call with CELL_COLOR_NONE.
    sprCell->setVisible(true);
    const std::string name = tilePictureName(colour);
    if (engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name) != nullptr)
    {
        sprCell->setSpriteFrame(name);
    }
    else
    {
        sprCell->setTexture(name);
    }
}

void CellCom::changeSprWithCurrentCellColorType()
{
    reloadSprCell(cellColorType);
}

void CellCom::changeSprWithCustomCellColorType(CellColorType colour)
{
    reloadSprCell(colour);
}

void CellCom::grayCellSpr()
{
    if (!sprCell)
    {
        reloadSprCell(cellColorType);
    }
    // Checked again because without an owner the reload above makes no sprite.
    if (sprCell)
    {
        sprCell->setProgram(engine::Program::Grey);
    }
}

void CellCom::onEnter()
{
    engine::Component::onEnter();
    // Entering again also ends a preview, since the cell's own colour is shown and isWrongSpr
    // becomes false.
    reloadSprCell(cellColorType);
}
