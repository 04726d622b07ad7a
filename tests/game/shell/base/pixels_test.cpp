// The pixel helpers of the drawers: both widening rules of a BGR555 colour, and the pixels of 4-bit and 8-bit cells.
#include "game/shell/base/pixels.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace pixels_test {
namespace {

using kest_test::CaseName;

struct ColourCase {
    const char* name;
    uint32_t bgr555;
    uint32_t repeated; // each channel c as (c << 3) | (c >> 2)
    uint32_t scaled; // each channel c as c x 255 / 31, rounded down
};

const ColourCase kColourCases[] = {
    { "black", 0x0000, 0xFF000000u, 0xFF000000u },
    { "white", 0x7FFF, 0xFFFFFFFFu, 0xFFFFFFFFu },
    // Red 1: 8 | 0 = 8; 255 / 31 = 8.2 -> 8.
    { "red_1", 0x0001, 0xFF080000u, 0xFF080000u },
    // Red 4: 32 | 1 = 33; 1020 / 31 = 32.9 -> 32, where the two rules part.
    { "red_4", 0x0004, 0xFF210000u, 0xFF200000u },
    // Green 16: 128 | 4 = 132; 4080 / 31 = 131.6 -> 131.
    { "green_16", 16u << 5, 0xFF008400u, 0xFF008300u },
    // Blue 30: 240 | 7 = 247; 7650 / 31 = 246.8 -> 246.
    { "blue_30", 30u << 10, 0xFF0000F7u, 0xFF0000F6u },
    // Bit 15 is not read.
    { "bit_15", 0x8000, 0xFF000000u, 0xFF000000u },
    // Red 31, green 0, blue 15: 255, 0, 120 | 3 = 123; 255, 0, 3825 / 31 = 123.4 -> 123.
    { "mixed", 31u | 15u << 10, 0xFFFF007Bu, 0xFFFF007Bu },
};

class ColourTest : public kest_test::TableTest<ColourCase> { };

KEST_TABLE_TEST(ColourTest, BothWideningRules)
{
    const ColourCase& c = table_row();
    EXPECT_EQ(bgr555_repeated(c.bgr555), c.repeated);
    EXPECT_EQ(bgr555_scaled(c.bgr555), c.scaled);
    const uint8_t entry[4] = { 0, 0, static_cast<uint8_t>(c.bgr555), static_cast<uint8_t>(c.bgr555 >> 8) };
    EXPECT_EQ(bgr555_entry(entry, 1), c.bgr555);
}

KEST_TABLE(Pixels, ColourTest, kest_test::table_rows(kColourCases), CaseName());

// A 4-bit cell: row y holds bytes 0xY0 + 2x | (0xY0 + 2x + 1) << 4 for x = 0..3 in its low and high nibbles, so
// pixel (x, y) of the cell is (y * 8 + x) % 16; an 8-bit cell holds y * 8 + x.
TEST(CellTest, FourAndEightBitPixels)
{
    uint8_t cell4[kCell4Bytes];
    uint8_t cell8[kCell8Bytes];
    for (uint32_t i = 0; i < kCell4Bytes; ++i)
        cell4[i] = static_cast<uint8_t>((2 * i) % 16 | ((2 * i + 1) % 16) << 4);
    for (uint32_t i = 0; i < kCell8Bytes; ++i)
        cell8[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(cell4[0], 0x10u);
    EXPECT_EQ(cell4[31], 0xFEu);
    EXPECT_EQ(cell4_pixel(cell4, 0, 0), 0u);
    EXPECT_EQ(cell4_pixel(cell4, 1, 0), 1u);
    EXPECT_EQ(cell4_pixel(cell4, 6, 1), 14u); // byte 7 = 0xFE, low nibble
    EXPECT_EQ(cell4_pixel(cell4, 7, 1), 15u); // byte 7, high nibble
    EXPECT_EQ(cell4_pixel(cell4, 3, 7), 11u); // byte 29 = 0xBA, high nibble
    EXPECT_EQ(cell8_pixel(cell8, 0, 0), 0u);
    EXPECT_EQ(cell8_pixel(cell8, 7, 0), 7u);
    EXPECT_EQ(cell8_pixel(cell8, 3, 7), 59u);
    EXPECT_EQ(nibble_pixel(0xA5, 0), 0x5u);
    EXPECT_EQ(nibble_pixel(0xA5, 1), 0xAu);
    EXPECT_EQ(nibble_pixel(0xA5, 9), 0xAu); // only the column's parity counts
}

} // namespace
} // namespace pixels_test
