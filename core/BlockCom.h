#pragma once
// A block: a grid component that draws its matrix as cells in a renderer node (child of its owner),
// counts them as its score, shows its drop shadow (a node of tiles in the owner's parent) and carries
// the tray state the rules and the dealer read and set. The owner node needs a parent before the block
// is first drawn. Main thread only.

#include "core/rules/BlockDefaulType.h"
#include "core/rules/CellColorType.h"
#include "core/GridCom.h"
#include "engine/base/Ref.h"

#include <map>

class CellCom;

namespace engine
{
class Node;
}

class BlockCom : public GridCom
{
  public:
    static constexpr const char* COMPONENT_NAME = "BlockCom";

    // Orders points by column, then row.
    struct PointLess
    {
        bool operator()(const engine::Vec2& a, const engine::Vec2& b) const
        {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        }
    };
    // (column, row) -> the drawn cell there, null where the frame has none or the cell went to the board.
    using CellMap = std::map<engine::Vec2, CellCom*, PointLess>;

    // A block owning `matrix`; does not draw. Null (matrix deleted) if initialisation fails.
    static BlockCom* create(TableMatrix* matrix);
    // A new 19 x 10 block matrix of shape `shape` in `colour` at the offset, turned by one draw from the
    // engine's shared generator; null, with no draw, for a value that names no shape. The caller owns it.
    static TableMatrix* createTableMatrixForBlock(BlockDefaulType shape, CellColorType colour, int rowOffset,
                                                  int columnOffset);

    using GridCom::init;
    bool init(TableMatrix* matrix) override;

    // Replaces (and deletes) the matrix, recomputes the bounding cells and redraws.
    void changeMatrix(TableMatrix* replacement);
    // Redraws the cells and shadow tiles around the block's centre and recounts the score.
    void reloadBlocksUIAndCalculateBlockScore();
    // Renderer opacity 100 when dimmed, 255 otherwise.
    void blurRenderer(bool dimmed);
    // Stops the owner's actions and moves it back to startPosOwner over 0.15 s, the move tagged `tag`.
    void moveBackBlock(int tag);
    // Puts each shadow tile on the board cell its block cell would take with that offset, and shows it.
    void showShadowRenderAtPos(int rowOffset, int columnOffset);
    void hideShadow();
    void removeShadow();
    // Removes the drawn cells; the map keeps its places, all null.
    void removeRenderer();

    virtual int getId();
    virtual void setId(int slot);
    virtual engine::Vec2 getStartPosOwner();
    virtual void setStartPosOwner(engine::Vec2 position);
    virtual bool getIsReadyToRelease();
    virtual void setIsReadyToRelease(bool ready);
    virtual int getBlockScore();
    virtual void setBlockScore(int score);

    // The centre of the bounding cells as (row, column).
    float getCentreRow();
    float getCentreColumn();
    engine::Node* getRenderer() const
    {
        return renderer.get();
    }
    engine::Node* getShadow() const
    {
        return shadow.get();
    }
    CellMap& getCells()
    {
        return cells;
    }

    static constexpr float MOVE_BACK_SECONDS = 0.15f;
    static constexpr uint8_t DIMMED_OPACITY = 100;
    static constexpr uint8_t SHADOW_OPACITY = 150;

  protected:
    BlockCom();

  private:
    engine::RefPtr<engine::Node> renderer;
    engine::RefPtr<engine::Node> shadow;
    CellMap cells;
    int id = 0;
    engine::Vec2 startPosOwner;
    bool isReadyToRelease = false;
    int blockScore = 0;
};
