/*
 * Ties an owned matrix to the screen: from the cell size, the screen centre and the matrix's
 * dimensions it turns a row and column into a position. init sets up the matrix, the geometry and
 * the bounds in that order, while replaceMatrix changes the matrix alone and leaves the bounds to
 * its caller. The arithmetic is done by gridgeometry on plain points, which are converted here to
 * and from engine vectors.
 */
#include "core/GridCom.h"

#include "core/rules/GridGeometry.h"
#include "core/ResolutionManager.h"
#include "engine/runtime/Director.h"

GridCom::GridCom()
{
    setName(COMPONENT_NAME);
}

GridCom::~GridCom()
{
    delete matrix;
}

GridCom* GridCom::create(TableMatrix* matrix)
{
    return finishCreate(new GridCom(), matrix);
}

bool GridCom::init(TableMatrix* newMatrix)
{
    // Must fail before the matrix is taken: finishCreate then deletes both matrix and component,
    // and a matrix already held here would be deleted twice.
    if (!engine::Component::init())
    {
        return false;
    }
    replaceMatrix(newMatrix);
    calculateCellSizeAndCenterPos();
    calculateLimitCordinates();
    return true;
}

void GridCom::replaceMatrix(TableMatrix* replacement)
{
    // Without this test, passing the current matrix would delete it and keep a dangling pointer.
    if (replacement != matrix)
    {
        delete matrix;
        matrix = replacement;
    }
}

void GridCom::calculateCellSizeAndCenterPos()
{
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    centerPos = director->getVisibleOrigin() + engine::Vec2(visible.width * 0.5f, visible.height * 0.5f);
    const float side = ResolutionManager::getInstance()->getCellSize();
    cellSize = engine::Size(side, side);
}

void GridCom::calculateLimitCordinates()
{
    if (matrix == nullptr)
    {
        return;
    }
    // Filled with the present values, so bounds that the call leaves alone are copied back
    // unchanged.
    GridBounds bounds{{leftCoordinate.x, leftCoordinate.y},
                      {rightCoordinate.x, rightCoordinate.y},
                      {topCoordinate.x, topCoordinate.y},
                      {botCoordinate.x, botCoordinate.y}};
    gridgeometry::calculateLimitCordinates(*matrix, bounds);
    leftCoordinate = engine::Vec2(bounds.left.x, bounds.left.y);
    rightCoordinate = engine::Vec2(bounds.right.x, bounds.right.y);
    topCoordinate = engine::Vec2(bounds.top.x, bounds.top.y);
    botCoordinate = engine::Vec2(bounds.bot.x, bounds.bot.y);
}

engine::Vec2 GridCom::getLeftCoordinate()
{
    return leftCoordinate;
}

void GridCom::setLeftCoordinate(engine::Vec2 point)
{
    leftCoordinate = point;
}

engine::Vec2 GridCom::getRightCoordinate()
{
    return rightCoordinate;
}

void GridCom::setRightCoordinate(engine::Vec2 point)
{
    rightCoordinate = point;
}

engine::Vec2 GridCom::getTopCoordinate()
{
    return topCoordinate;
}

void GridCom::setTopCoordinate(engine::Vec2 point)
{
    topCoordinate = point;
}

engine::Vec2 GridCom::getBotCoordinate()
{
    return botCoordinate;
}

void GridCom::setBotCoordinate(engine::Vec2 point)
{
    botCoordinate = point;
}

engine::Vec2 GridCom::calculateNodePosition(float row, float column)
{
    const int rows = matrix != nullptr ? matrix->rowCount() : 0;
    const int columns = matrix != nullptr ? matrix->columnCount() : 0;
    // In a 19 x 10 matrix the halves are 9 and 5, so row 9, column 5 with cells of 40 lies 20
    // right of and 20 above the centre.
    const GridPoint p = gridgeometry::cellPosition(centerPos.x, centerPos.y, cellSize.width, cellSize.height, rows,
                                                   columns, row, column);
    return engine::Vec2(p.x, p.y);
}
