#pragma once
// The grid component every grid of the game derives from (board, blocks, play table): it owns a
// TableMatrix, knows the cell size and the screen centre, keeps the bounding cells of its matrix's
// non-zero values and maps a row and column of the frame to a position. Main thread only.

#include "core/rules/TableMatrix.h"
#include "engine/scene/Component.h"
#include "engine/base/Types.h"

class GridCom : public engine::Component
{
  public:
    static constexpr const char* COMPONENT_NAME = "GridCom";

    // A grid owning `matrix` (deleted with the grid); null, with the matrix deleted, if init fails.
    static GridCom* create(TableMatrix* matrix);
    ~GridCom() override;

    // Recomputes cellSize (a square of ResolutionManager::getCellSize()) and centerPos (the centre of the
    // visible area).
    virtual void calculateCellSizeAndCenterPos();
    // Recomputes the bounding cells from the matrix; an all-zero or missing matrix keeps the old ones.
    virtual void calculateLimitCordinates();
    // Bounding cells, x = column and y = row; only left.x, right.x, top.y and bot.y are bounds.
    virtual engine::Vec2 getLeftCoordinate();
    virtual void setLeftCoordinate(engine::Vec2 point);
    virtual engine::Vec2 getRightCoordinate();
    virtual void setRightCoordinate(engine::Vec2 point);
    virtual engine::Vec2 getTopCoordinate();
    virtual void setTopCoordinate(engine::Vec2 point);
    virtual engine::Vec2 getBotCoordinate();
    virtual void setBotCoordinate(engine::Vec2 point);
    using engine::Component::init;
    // Takes ownership of `matrix` (may be null), then computes the cell size, centre and bounding cells.
    // False only when the component's own initialisation fails.
    virtual bool init(TableMatrix* matrix);

    // The second phase of every grid component's create(): init(matrix), then the autorelease pool;
    // when init fails, the component and the matrix it was handed are both deleted and null returned.
    template <class T> static T* finishCreate(T* component, TableMatrix* matrix)
    {
        if (!component->init(matrix))
        {
            delete matrix;
            delete component;
            return nullptr;
        }
        component->autorelease();
        return component;
    }

    // Centre of cell (row, column) of the frame: centre + (column - C/2 + 0.5, row - R/2 + 0.5) cells,
    // with integer halves of the matrix's R rows and C columns. Arguments may be fractional.
    engine::Vec2 calculateNodePosition(float row, float column);

    // The owned matrix; null until init.
    TableMatrix* getMatrix() const
    {
        return matrix;
    }
    const engine::Size& getCellSize() const
    {
        return cellSize;
    }
    const engine::Vec2& getCenterPos() const
    {
        return centerPos;
    }

  protected:
    GridCom();
    // Deletes the current matrix and takes `replacement` (may be null); the bounds are not recomputed.
    void replaceMatrix(TableMatrix* replacement);

    TableMatrix* matrix = nullptr;
    engine::Size cellSize;
    engine::Vec2 centerPos;
    engine::Vec2 leftCoordinate;
    engine::Vec2 rightCoordinate;
    engine::Vec2 topCoordinate;
    engine::Vec2 botCoordinate;
};
