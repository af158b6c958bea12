#include "core/rules/TableMatrix.h"

#include <cstdlib>

TableMatrix* TableMatrix::createDefaultTableMatrix(uint64_t rows, uint64_t columns)
{
    auto* matrix = new TableMatrix();
    matrix->grid.assign(rows, std::vector<int16_t>(columns, 0));
    return matrix;
}

std::string TableMatrix::convertMatrixToString(const Rows& grid)
{
    std::string text;
    uint64_t word = 0;
    int nibbles = 0;
    auto flush = [&]() {
        if (!text.empty())
        {
            text += ',';
        }
        text += std::to_string(word);
        word = 0;
        nibbles = 0;
    };
    for (const auto& row : grid)
    {
        for (int16_t value : row)
        {
            word |= static_cast<uint64_t>(static_cast<uint16_t>(value) & 0xFu) << (4 * nibbles);
            if (++nibbles == 16)
            {
                flush();
            }
        }
    }
    if (nibbles > 0)
    {
        flush();
    }
    return text;
}

TableMatrix::Rows TableMatrix::convertStringToMatrix(std::string text)
{
    Rows grid(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
    constexpr int cellCount = FRAME_ROWS * FRAME_COLUMNS;
    int cell = 0;
    size_t start = 0;
    // An empty text has no piece at all; otherwise n commas make n + 1 pieces, empty ones included.
    while (!text.empty() && start <= text.size() && cell < cellCount)
    {
        size_t comma = text.find(',', start);
        size_t end = comma == std::string::npos ? text.size() : comma;
        // strtoull itself gives the exact reading rules (sign, prefixes, overflow); it needs the piece on
        // its own so that it cannot read past the comma.
        const std::string piece = text.substr(start, end - start);
        uint64_t number = std::strtoull(piece.c_str(), nullptr, 0);
        for (int n = 0; n < 16 && cell < cellCount; ++n, ++cell)
        {
            grid[cell / FRAME_COLUMNS][cell % FRAME_COLUMNS] = static_cast<int16_t>((number >> (4 * n)) & 0xFu);
        }
        if (comma == std::string::npos)
        {
            break;
        }
        start = comma + 1;
    }
    return grid;
}
