/*
 * Turns a block type, a colour and an offset into a new frame matrix, starting from a constant
 * table whose order and cell counts are checked at compile time. createBlockMatrix looks the type
 * up, draws a number, lets turnedPattern unpack and rotate the row bits, then copies the set cells
 * into the frame. Nothing is remembered between calls.
 */
#include "core/rules/BlockCatalogue.h"

#include <algorithm>

namespace
{

// Bit 0 is the leftmost column, so the literals read mirrored: 0b01 in the second row of
// BLOCK_CORNER_2 is the cell at column 0.
constexpr std::array<BlockShape, 9> SHAPES = {{
    {BLOCK_SINGLE, 1, 1, {0b1, 0, 0}, 1, 0},
    {BLOCK_BAR_2, 1, 2, {0b11, 0, 0}, 2, 1},
    {BLOCK_BAR_3, 1, 3, {0b111, 0, 0}, 3, 1},
    {BLOCK_BAR_4, 1, 4, {0b1111, 0, 0}, 4, 1},
    {BLOCK_BAR_5, 1, 5, {0b11111, 0, 0}, 5, 1},
    {BLOCK_CORNER_2, 2, 2, {0b11, 0b01, 0}, 3, 3},
    {BLOCK_CORNER_3, 3, 3, {0b111, 0b001, 0b001}, 5, 3},
    {BLOCK_SQUARE_2, 2, 2, {0b11, 0b11, 0}, 4, 0},
    {BLOCK_SQUARE_3, 3, 3, {0b111, 0b111, 0b111}, 9, 0},
}};

constexpr bool catalogueIsConsistent()
{
    for (size_t i = 0; i < SHAPES.size(); ++i)
    {
        const BlockShape& s = SHAPES[i];
        // findShape indexes by type, so entry i must hold type 2 + i; the row limit also keeps the
        // loop below inside the three rowBits.
        if (s.type != BLOCK_TYPE_FIRST + static_cast<int>(i) || s.rows > 3 || s.columns > 5)
        {
            return false;
        }
        int count = 0;
        for (int r = 0; r < s.rows; ++r)
        {
            for (int c = 0; c < s.columns; ++c)
            {
                count += (s.rowBits[r] >> c) & 1;
            }
        }
        if (count != s.cells)
        {
            return false;
        }
    }
    return true;
}
static_assert(SHAPES.size() == BLOCK_TYPE_LAST - BLOCK_TYPE_FIRST + 1, "one entry per BlockDefaulType value");
static_assert(catalogueIsConsistent(), "shape table: types in order, cell counts match the patterns");

} // namespace

namespace blockcatalogue
{

const BlockShape* findShape(int type)
{
    if (type < BLOCK_TYPE_FIRST || type > BLOCK_TYPE_LAST)
    {
        return nullptr;
    }
    // Type 7 gives index 5, the BLOCK_CORNER_2 entry.
    return &SHAPES[static_cast<size_t>(type - BLOCK_TYPE_FIRST)];
}

std::vector<std::vector<uint8_t>> turnedPattern(const BlockShape& shape, int turns)
{
    std::vector<std::vector<uint8_t>> pattern(static_cast<size_t>(shape.rows),
                                              std::vector<uint8_t>(static_cast<size_t>(shape.columns)));
    for (int r = 0; r < shape.rows; ++r)
    {
        for (int c = 0; c < shape.columns; ++c)
        {
            pattern[r][c] = static_cast<uint8_t>((shape.rowBits[r] >> c) & 1);
        }
    }
    for (int t = 0; t < turns; ++t)
    {
        const size_t oldRows = pattern.size();
        const size_t oldColumns = pattern[0].size();
        std::vector<std::vector<uint8_t>> turned(oldColumns, std::vector<uint8_t>(oldRows));
        for (size_t j = 0; j < oldColumns; ++j)
        {
            for (size_t l = 0; l < oldRows; ++l)
            {
                // For BLOCK_CORNER_2, rows {1,1},{1,0} become {1,0},{1,1}: the gap moves from top
                // right to bottom right.
                turned[j][l] = pattern[l][oldColumns - 1 - j];
            }
        }
        pattern = std::move(turned);
    }
    return pattern;
}

TableMatrix* createBlockMatrix(int type, int colour, int rowOffset, int columnOffset, const UniformIntSource& random)
{
    const BlockShape* shape = findShape(type);
    if (shape == nullptr)
    {
        return nullptr;
    }
    // Every shape takes its draw, also those that never turn, so the sequence of draws does not depend on
    // which shapes were dealt.
    const int drawn = random ? random(0, 3) : 0;
    // Capping makes the turns uneven: a bar with mostTurns 1 stays flat on a draw of 0 and stands
    // upright on 1, 2 or 3.
    const auto pattern = turnedPattern(*shape, std::min(drawn, shape->mostTurns));
    TableMatrix* matrix = TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS);
    for (size_t r = 0; r < pattern.size(); ++r)
    {
        for (size_t c = 0; c < pattern[r].size(); ++c)
        {
            // Signed arithmetic keeps a negative offset negative, so the range test below can drop
            // the cell instead of indexing with a wrapped value.
            const long row = static_cast<long>(r) + rowOffset;
            const long column = static_cast<long>(c) + columnOffset;
            if (pattern[r][c] != 0 && row >= 0 && row < FRAME_ROWS && column >= 0 && column < FRAME_COLUMNS)
            {
                matrix->grid[row][column] = static_cast<int16_t>(colour);
            }
        }
    }
    return matrix;
}

} // namespace blockcatalogue
