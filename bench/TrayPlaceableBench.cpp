// The placeability test of a whole tray (three blocks) on worst-case boards: through the play table's
// checkBlockCanPlaceInBoard, as the game calls it, and through the plain cell-by-cell reference the tests
// check the rules against.

#include "tests/core/PlainRulesReference.h"

#include "core/rules/BlockCatalogue.h"
#include "core/BlockCom.h"
#include "core/rules/PlacementRules.h"
#include "core/ResolutionManager.h"
#include "gameplay/BoardAccess.h"
#include "gameplay/TableCom.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace
{

struct TrayBlock
{
    std::unique_ptr<TableMatrix> matrix;
    CellBox box;
};

struct Fixture
{
    TableMatrix board;
    CellBox boardBox{BOARD_FIRST_ROW, BOARD_LAST_ROW, 0, FRAME_COLUMNS - 1};
    std::array<TrayBlock, 3> tray;
};

TrayBlock makeBlock(int type, int turns)
{
    TrayBlock b;
    b.matrix.reset(blockcatalogue::createBlockMatrix(type, 4, 0, 0, [turns](int, int) { return turns; }));
    GridBounds bounds;
    gridgeometry::calculateLimitCordinates(*b.matrix, bounds);
    b.box = CellBox::fromBounds(bounds);
    return b;
}

TableMatrix fullBoard()
{
    TableMatrix m;
    m.grid.assign(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
    for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
    {
        m.grid[r].assign(FRAME_COLUMNS, 3);
    }
    return m;
}

// Only the top-right 3 x 3 corner is free and the tray holds three shapes of a 3 x 3 box: each fits only
// at the last anchor where such a box lies on the board, after every earlier anchor has failed.
Fixture lastAnchorFits()
{
    Fixture f;
    f.board = fullBoard();
    for (int r = 12; r <= 14; ++r)
    {
        for (int c = 7; c <= 9; ++c)
        {
            f.board.grid[r][c] = 1;
        }
    }
    f.tray = {makeBlock(10, 0), makeBlock(8, 0), makeBlock(8, 2)};
    return f;
}

// Free cells in a checkerboard: no two are neighbours, so no block of two or more cells fits anywhere and
// every anchor of every block is tried.
Fixture nothingFits()
{
    Fixture f;
    f.board = fullBoard();
    for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
    {
        for (int c = (r % 2); c < FRAME_COLUMNS; c += 2)
        {
            f.board.grid[r][c] = 1;
        }
    }
    f.tray = {makeBlock(6, 0), makeBlock(10, 0), makeBlock(8, 1)};
    return f;
}

Fixture makeFixture(int64_t which)
{
    return which == 0 ? lastAnchorFits() : nothingFits();
}

// The board as the table sees it; only the grid is read by the placeability test.
class BenchBoard : public BoardAccess
{
  public:
    explicit BenchBoard(const TableMatrix& board) : grid(GridCom::create(new TableMatrix(board)))
    {
    }
    GridCom* getBoardGrid() override
    {
        return grid.get();
    }
    bool existCellAt(int row, int column) override
    {
        return grid->getMatrix()->grid[static_cast<size_t>(row)][static_cast<size_t>(column)] >= 2;
    }
    void addCellAt(CellCom*, int, int) override
    {
    }
    void removeCellAt(int, int, bool, float, bool) override
    {
    }
    bool isVoidBoard() override
    {
        return false;
    }

  private:
    engine::RefPtr<GridCom> grid;
};

void BM_TrayPlaceable_Fast(benchmark::State& state)
{
    const Fixture f = makeFixture(state.range(0));
    ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f),
                                                           engine::Size(640.0f, 1136.0f));
    BenchBoard board(f.board);
    engine::RefPtr<TableCom> table = TableCom::create(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
    table->setBoard(&board);
    std::vector<engine::RefPtr<BlockCom>> tray;
    for (const TrayBlock& b : f.tray)
    {
        tray.emplace_back(BlockCom::create(new TableMatrix(*b.matrix)));
        table->getBlocks().push_back(tray.back().get());
        const plainref::Box box{b.box.botRow, b.box.topRow, b.box.leftColumn, b.box.rightColumn};
        const plainref::Box boardBox{f.boardBox.botRow, f.boardBox.topRow, f.boardBox.leftColumn,
                                     f.boardBox.rightColumn};
        if (table->checkBlockCanPlaceInBoard(tray.back().get(), false) !=
            plainref::placeable(f.board.grid, boardBox, b.matrix->grid, box))
        {
            state.SkipWithError("the table and the reference disagree");
            return;
        }
    }
    for (auto _ : state)
    {
        for (const engine::RefPtr<BlockCom>& block : table->getBlocks())
        {
            benchmark::DoNotOptimize(table->checkBlockCanPlaceInBoard(block.get(), false));
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) == 0 ? "last anchor fits" : "nothing fits");
}

void BM_TrayPlaceable_Reference(benchmark::State& state)
{
    const Fixture f = makeFixture(state.range(0));
    const plainref::Box boardBox{f.boardBox.botRow, f.boardBox.topRow, f.boardBox.leftColumn, f.boardBox.rightColumn};
    for (auto _ : state)
    {
        for (const TrayBlock& b : f.tray)
        {
            const plainref::Box box{b.box.botRow, b.box.topRow, b.box.leftColumn, b.box.rightColumn};
            benchmark::DoNotOptimize(plainref::placeable(f.board.grid, boardBox, b.matrix->grid, box));
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) == 0 ? "last anchor fits" : "nothing fits");
}

} // namespace

BENCHMARK(BM_TrayPlaceable_Fast)->Arg(0)->Arg(1);
BENCHMARK(BM_TrayPlaceable_Reference)->Arg(0)->Arg(1);
