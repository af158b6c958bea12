#pragma once
// The shape catalogue and the making of a block matrix with its random quarter turn.

#include "core/rules/BlockDefaulType.h"
#include "core/rules/CellColorType.h"
#include "core/rules/TableMatrix.h"

#include <array>
#include <cstdint>
#include <functional>

// One shape as drawn with no turn: bit c of rowBits[r] is the cell (r, c), row 0 lowest.
struct BlockShape
{
    int type;
    int rows;
    int columns;
    std::array<uint8_t, 3> rowBits;
    int cells;     // also the block's score
    int mostTurns; // the largest number of quarter turns applied
};

// Uniform whole number in [low, high], both included. The game passes the engine's shared generator;
// tests pass a seeded one.
using UniformIntSource = std::function<int(int low, int high)>;

namespace blockcatalogue
{

// The shape a BlockDefaulType value names, or null when it names none.
const BlockShape* findShape(int type);

// The pattern of `shape` after `turns` quarter turns (clockwise on screen), as a rows x columns grid of 0/1.
// One turn maps R x C to C x R with new (j, l) = old (l, C - 1 - j).
std::vector<std::vector<uint8_t>> turnedPattern(const BlockShape& shape, int turns);

// A new FRAME_ROWS x FRAME_COLUMNS block matrix (owned by the caller) with the shape written in `colour` at
// (rowOffset, columnOffset), turned min(draw, mostTurns) times for one draw of random(0, 3); cells that
// fall outside the frame are dropped. A type that names no shape returns null and draws nothing.
TableMatrix* createBlockMatrix(int type, int colour, int rowOffset, int columnOffset, const UniformIntSource& random);

} // namespace blockcatalogue
