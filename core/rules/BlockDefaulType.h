#pragma once
// The nine block shapes, stored as an int; any value outside 2..10 names no shape (see BlockCatalogue.h).

enum BlockDefaulType : int
{
    BLOCK_SINGLE = 2,   // X
    BLOCK_BAR_2 = 3,    // XX
    BLOCK_BAR_3 = 4,    // XXX
    BLOCK_BAR_4 = 5,    // XXXX
    BLOCK_BAR_5 = 6,    // XXXXX
    BLOCK_CORNER_2 = 7, // X. / XX
    BLOCK_CORNER_3 = 8, // X.. / X.. / XXX
    BLOCK_SQUARE_2 = 9, // XX / XX
    BLOCK_SQUARE_3 = 10 // XXX / XXX / XXX
};

constexpr int BLOCK_TYPE_FIRST = BLOCK_SINGLE;
constexpr int BLOCK_TYPE_LAST = BLOCK_SQUARE_3;
