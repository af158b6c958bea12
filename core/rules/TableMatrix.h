#pragma once
// The cell grid shared by the board, the blocks and the play table, and its compact text form.
//
// Every grid the game makes is one frame of FRAME_ROWS x FRAME_COLUMNS cells; row 0 is drawn lowest,
// column 0 leftmost. Board values: 0 outside the board, 1 empty, colour + 1 occupied. Block values:
// 0 empty, otherwise the colour (1..10).

#include <cstdint>
#include <string>
#include <vector>

constexpr int FRAME_ROWS = 19;
constexpr int FRAME_COLUMNS = 10;
// The board occupies these frame rows (inclusive) and every column.
constexpr int BOARD_FIRST_ROW = 5;
constexpr int BOARD_LAST_ROW = 14;

struct TableMatrix
{
    using Rows = std::vector<std::vector<int16_t>>;

    // Row 0 first; each row holds its values from column 0. All rows have the same length.
    Rows grid;

    int rowCount() const
    {
        return static_cast<int>(grid.size());
    }
    int columnCount() const
    {
        return grid.empty() ? 0 : static_cast<int>(grid[0].size());
    }

    // A new matrix of `rows` rows of `columns` zeros; the caller owns it (a grid component takes it over).
    static TableMatrix* createDefaultTableMatrix(uint64_t rows, uint64_t columns);

    // The text form: the values in row-major order packed 16 per unsigned 64-bit word, 4 bits each, the
    // first value in the lowest nibble; the words in decimal joined by ",". The last word holds the 1..16
    // values that remain. No rows, or empty rows, give "". Only the low 4 bits of each value are kept, so
    // values outside 0..15 do not round-trip (the game stores none).
    static std::string convertMatrixToString(const Rows& grid);

    // Reads the text form into a FRAME_ROWS x FRAME_COLUMNS grid, whatever the text holds. Each piece between
    // commas is read as strtoull with base 0 reads it (white space, sign, 0x / 0 prefixes, overflow to the
    // largest value, no digits = 0); its 16 nibbles fill the next cells in row-major order. Nibbles past the
    // frame and further pieces are ignored; cells no nibble reaches stay 0. Never fails.
    static Rows convertStringToMatrix(std::string text);

    // Keeping a matrix in the settings store (UserDefaultEnc) under `key`, in the text form above. These two
    // are defined with the screens (gameplay/TableMatrixStore.cpp), which link the store; the rule library
    // itself never touches it.
    // Stores the text form of `matrix`, or the empty text for a null matrix.
    static void storingTableMatrixToUserDefault(const TableMatrix* matrix, const std::string& key);
    // A new FRAME_ROWS x FRAME_COLUMNS matrix (owned by the caller) read from the text under `key`; null when
    // the text is empty (never written, or written from a null matrix).
    static TableMatrix* getTableMatrixFromUserDefault(const std::string& key);
};
