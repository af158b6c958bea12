// The matrix text form as the settings store hands it back: any bytes, a damaged or hostile save
// included. Reading never fails and always gives a full frame of nibbles, which write and read
// back to the same frame.
#include "FuzzSupport.h"

#include "core/rules/TableMatrix.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TableMatrix::Rows grid = TableMatrix::convertStringToMatrix(text);
    FUZZ_CHECK(grid.size() == static_cast<size_t>(FRAME_ROWS));
    for (const auto& row : grid)
    {
        FUZZ_CHECK(row.size() == static_cast<size_t>(FRAME_COLUMNS));
        for (int16_t value : row)
            FUZZ_CHECK(value >= 0 && value <= 15);
    }
    FUZZ_CHECK(TableMatrix::convertStringToMatrix(TableMatrix::convertMatrixToString(grid)) == grid);
    return 0;
}
