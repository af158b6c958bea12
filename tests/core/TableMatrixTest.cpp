#include "core/rules/TableMatrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{

TableMatrix::Rows defaultBoard()
{
    TableMatrix::Rows g(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
    for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
    {
        g[r].assign(FRAME_COLUMNS, 1);
    }
    return g;
}

TEST(TableMatrixTest, CreateDefaultHasRequestedShapeOfZeros)
{
    std::unique_ptr<TableMatrix> m(TableMatrix::createDefaultTableMatrix(19, 10));
    ASSERT_EQ(m->rowCount(), 19);
    ASSERT_EQ(m->columnCount(), 10);
    for (const auto& row : m->grid)
    {
        for (int16_t v : row)
        {
            EXPECT_EQ(v, 0);
        }
    }
}

TEST(TableMatrixTest, WritesKnownFrames)
{
    EXPECT_EQ(TableMatrix::convertMatrixToString(defaultBoard()),
              "0,0,0,1229782938247303424,1229782938247303441,1229782938247303441,1229782938247303441,"
              "1229782938247303441,1229782938247303441,1118481,0,0");

    TableMatrix::Rows bar(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
    bar[0][0] = bar[0][1] = bar[0][2] = 4;
    EXPECT_EQ(TableMatrix::convertMatrixToString(bar), "1092,0,0,0,0,0,0,0,0,0,0,0");

    TableMatrix::Rows zeros(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
    EXPECT_EQ(TableMatrix::convertMatrixToString(zeros), "0,0,0,0,0,0,0,0,0,0,0,0");

    EXPECT_EQ(TableMatrix::convertMatrixToString({}), "");
    EXPECT_EQ(TableMatrix::convertMatrixToString(TableMatrix::Rows(3)), "");
    // A last word holds only the values that remain: 17 values make two words.
    EXPECT_EQ(TableMatrix::convertMatrixToString({std::vector<int16_t>(17, 15)}), "18446744073709551615,15");
}

TEST(TableMatrixTest, RandomFramesRoundTrip)
{
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> value(0, 15);
    for (int i = 0; i < 200; ++i)
    {
        TableMatrix::Rows g(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS));
        for (auto& row : g)
        {
            for (auto& v : row)
            {
                v = static_cast<int16_t>(value(rng));
            }
        }
        const std::string text = TableMatrix::convertMatrixToString(g);
        ASSERT_EQ(TableMatrix::convertStringToMatrix(text), g) << text;
    }
    EXPECT_EQ(TableMatrix::convertStringToMatrix(TableMatrix::convertMatrixToString(defaultBoard())), defaultBoard());
}

// Reading follows strtoull with base 0 piece by piece; each piece fills the next 16 cells.
TEST(TableMatrixTest, ReadsOddPiecesAsTheCLibraryDoes)
{
    struct Case
    {
        const char* text;
        std::vector<std::pair<int, int>> cells; // (row-major index, value); all other cells 0
    };
    std::vector<std::pair<int, int>> allFifteen;
    for (int i = 0; i < 16; ++i)
    {
        allFifteen.push_back({i, 15});
    }
    const Case cases[] = {
        {"5", {{0, 5}}},
        {"16", {{1, 1}}},
        {"0x1F", {{0, 15}, {1, 1}}},
        {"1,2", {{0, 1}, {16, 2}}},
        {"1,,2", {{0, 1}, {32, 2}}}, // the empty piece is a 0 filling 16 cells
        {",3", {{16, 3}}},
        {"3,", {{0, 3}}},
        {" 5", {{0, 5}}}, // leading white space
        {"\t\n 7", {{0, 7}}},
        {"+16", {{1, 1}}},  // a plus sign
        {"-1", allFifteen}, // a minus sign negates in unsigned arithmetic
        {"010", {{0, 8}}},  // octal
        {"09", {}},         // "0" then a digit octal does not have
        {"0x", {}},         // a prefix without hex digits reads the 0 alone
        {"12abc", {{0, 12}}},
        {"abc", {}},
        {"", {}},
        {"99999999999999999999999", allFifteen}, // past 2^64 saturates
        {"18446744073709551616", allFifteen},
    };
    for (const Case& c : cases)
    {
        TableMatrix::Rows expected(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
        for (auto [index, value] : c.cells)
        {
            expected[index / FRAME_COLUMNS][index % FRAME_COLUMNS] = static_cast<int16_t>(value);
        }
        EXPECT_EQ(TableMatrix::convertStringToMatrix(c.text), expected) << '"' << c.text << '"';
    }
}

TEST(TableMatrixTest, ReadingStopsAtTheEndOfTheFrame)
{
    // Twelve words of all 15s fill the frame; the 12th word's last two nibbles and a 13th number are dropped.
    std::string text;
    for (int i = 0; i < 12; ++i)
    {
        text += "0xFFFFFFFFFFFFFFFF,";
    }
    text += "0x1111";
    TableMatrix::Rows g = TableMatrix::convertStringToMatrix(text);
    ASSERT_EQ(g.size(), static_cast<size_t>(FRAME_ROWS));
    for (const auto& row : g)
    {
        ASSERT_EQ(row.size(), static_cast<size_t>(FRAME_COLUMNS));
        for (int16_t v : row)
        {
            EXPECT_EQ(v, 15);
        }
    }
    // The 12th number's nibbles 0..13 are the last 14 cells: nibble 13 (3) lands in (18, 9), 14 and 15 drop.
    g = TableMatrix::convertStringToMatrix("0,0,0,0,0,0,0,0,0,0,0,0x213" + std::string(13, '0'));
    TableMatrix::Rows expected(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
    expected[18][9] = 3;
    EXPECT_EQ(g, expected);
    // A matrix written from other dimensions reads back into the standard frame.
    g = TableMatrix::convertStringToMatrix(TableMatrix::convertMatrixToString({{3, 4}}));
    EXPECT_EQ(g[0][0], 3);
    EXPECT_EQ(g[0][1], 4);
    EXPECT_EQ(g.size(), static_cast<size_t>(FRAME_ROWS));
}

} // namespace
