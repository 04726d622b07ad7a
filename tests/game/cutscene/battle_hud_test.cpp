#include "game/cutscene/battle_hud.h"
#include "game/cutscene/cutscene_data.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace battle_hud_test {
namespace {

// A HUD file of 3,200 bytes: side 0's frame piece 2 x 2 (entries 1, 2 stored first, then 3, 4), side 1's 1 x 1
// (entry 6); each digit piece n one entry 0x100 + n; each side's portrait piece one entry 5 + s.
std::vector<uint8_t> hud_file()
{
    std::vector<uint8_t> file(3200, 0);
    const auto put16 = [&](uint32_t at, uint16_t value) {
        file[at] = static_cast<uint8_t>(value);
        file[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    file[0x828] = 1;
    file[0x829] = 1;
    put16(0x82A, 1);
    put16(0x82C, 2);
    put16(0x82E, 3);
    put16(0x830, 4);
    put16(0x828 + 50 + 2, 6);
    for (uint16_t n = 0; n <= 10; ++n)
        put16(0x88C + 50u * n + 2, static_cast<uint16_t>(0x100 + n));
    put16(0xB54 + 2, 5);
    put16(0xB54 + 62 + 2, 6);
    return file;
}

class BattleHudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        file_ = hud_file();
        input_.resource = file_.data();
        input_.resourceSize = file_.size();
        input_.tiles = tiles_.data();
        input_.armyPalettes[0] = army_[0];
        input_.armyPalettes[1] = army_[1];
    }
    void TearDown() override { port_reset_modules(); }

    uint16_t at(int32_t column, int32_t row) const { return map_[row * 32 + column]; }
    void layout() { battle_hud_layout(input_, map_); }

    std::vector<uint8_t> file_;
    std::vector<uint8_t> tiles_ = std::vector<uint8_t>(16384, 0);
    uint16_t army_[2][16] {};
    BattleHudInput input_ {};
    uint16_t map_[32 * 32] {};
};

TEST_F(BattleHudTest, DigitAndGaugeFollowTheShownHp)
{
    struct Case {
        uint32_t hp;
        uint16_t digit; // the digit piece shown
        uint16_t groups[4]; // j of the four gauge rows
    };
    // g = (HP + 2) / 3 + 1; the rows' groups are clamp(34 - g, 0, 7), clamp(26 - g, 0, 8), clamp(17 - g, 0, 8),
    // clamp(8 - g, 0, 8).
    const Case cases[] = {
        { 100, 10, { 0, 0, 0, 0 } }, // g 35
        { 1, 1, { 7, 8, 8, 6 } }, // g 2
        { 0, 0, { 7, 8, 8, 7 } }, // g 1
        { 55, 6, { 7, 6, 0, 0 } }, // g 20
        { 91, 10, { 2, 0, 0, 0 } }, // g 32
    };
    for (const Case& c : cases) {
        input_.shownHp[0] = c.hp;
        input_.shownHp[1] = c.hp;
        layout();
        EXPECT_EQ(at(9, 1), 0x8000 + 0x100 + c.digit) << c.hp; // palette 8
        EXPECT_EQ(at(17, 1), 0x9000 + 0x100 + c.digit) << c.hp; // palette 9
        const uint16_t bases[4] = { 0x20, 0x40, 0x64, 0x88 };
        for (int32_t r = 0; r < 4; ++r) {
            for (int32_t t = 0; t < 4; ++t) {
                EXPECT_EQ(at(5 + t, 1 + r), 0x8000 + bases[r] + 4 * c.groups[r] + t) << c.hp << " row " << r;
                EXPECT_EQ(at(23 + t, 1 + r), 0x9000 + bases[r] + 0x88 + 4 * c.groups[r] + t) << c.hp << " row " << r;
            }
        }
    }
}

TEST_F(BattleHudTest, PiecesStarsAndPortraitsTakeTheirPlaces)
{
    input_.terrainStars[0] = 30;
    input_.terrainStars[1] = 100;
    input_.air[1] = 1;
    layout();
    // Side 0's frame: the first stored row is the lower one (row 1), the second row 0; all in palette 8. The digit
    // piece (column 9, row 1) and the gauge (columns 5..8, rows 1..4) are written after it.
    EXPECT_EQ(at(5, 0), 0x8003);
    EXPECT_EQ(at(6, 0), 0x8004);
    EXPECT_EQ(at(6, 1), 0x8000 + 0x20 + 4 * 7 + 1) << "the gauge over the frame";
    // Terrain: label at columns 0..3 of row 6, three stars from column 4; the air side's at row 17, columns 28..31,
    // ten stars leftwards from 27.
    for (int32_t t = 0; t < 4; ++t) {
        EXPECT_EQ(at(t, 6), 0x8019 + t);
        EXPECT_EQ(at(28 + t, 17), 0x9019 + t);
    }
    const std::string left = [&] {
        std::string row;
        for (int32_t c = 4; c < 14; ++c)
            row += at(c, 6) == 0x801D ? '*' : '.';
        return row;
    }();
    EXPECT_EQ(left, "***.......");
    for (int32_t k = 0; k < 10; ++k)
        EXPECT_EQ(at(27 - k, 17), 0x901D) << k;
    // The air side's pieces stand from row 18; its portrait (palette 11, tiles from 334) at column 27.
    EXPECT_EQ(at(23, 18), 0x9006);
    EXPECT_EQ(at(0, 0), 0xA000 + 304 + 5) << "side 0's portrait before the reaction";
    EXPECT_EQ(at(27, 18), 0xB000 + 334 + 6);
    EXPECT_EQ(at(12, 12), 0x01FF) << "the rest is the empty entry";
    input_.reactionStarted = 1;
    layout();
    EXPECT_EQ(at(0, 0), 0xA000 + 364 + 5) << "the outcome portrait";
    EXPECT_EQ(at(27, 18), 0xB000 + 394 + 6);
    // Stars: ten per star, at most ten.
    struct Case {
        uint32_t stars;
        int32_t shown;
    };
    for (const Case& c : { Case { 9, 0 }, Case { 10, 1 }, Case { 100, 10 }, Case { 109, 10 } }) {
        input_.terrainStars[0] = c.stars;
        layout();
        int32_t shown = 0;
        for (int32_t col = 4; col < 32; ++col)
            shown += at(col, 6) == 0x801D ? 1 : 0;
        EXPECT_EQ(shown, c.shown) << c.stars;
    }
}

TEST_F(BattleHudTest, APieceRunningPastTheFileStopsThere)
{
    // Side 1's portrait piece claims two rows of 256 entries; the file ends after 118 of them (bytes 0xB94 to
    // 0xC80), all on its lower row (row 1), of which columns 27..31 are on the map.
    file_[0xB54 + 62] = 255;
    file_[0xB54 + 62 + 1] = 1;
    layout();
    EXPECT_EQ(at(27, 1), 0xB000 + 334 + 6) << "its first entry";
    EXPECT_EQ(at(31, 1), 0xB000 + 334) << "a zero entry of the file";
    EXPECT_EQ(at(27, 0), 0x01FF) << "its upper row lies past the end of the file";
}

TEST_F(BattleHudTest, TheHudIsDrawnOverTheSceneWithTheDivider)
{
    // Tile 0x19 (the terrain label's first tile) filled with colour 1; army 0's colour 1 pure red.
    for (uint32_t i = 0; i < 32; ++i)
        tiles_[0x19 * 32 + i] = 0x11;
    army_[0][1] = 0x001F;
    std::vector<uint32_t> pixels(256 * 192, 0xFF182030u);
    ASSERT_EQ(battle_hud_draw(input_, pixels.data()), 0);
    EXPECT_EQ(pixels[6 * 8 * 256 + 0], 0xFFFF0000u) << "the label's first tile at column 0, row 6";
    EXPECT_EQ(pixels[6 * 8 * 256 + 8], 0xFF182030u) << "transparent tiles leave the scene";
    for (int32_t y : { 0, 100, 191 }) {
        EXPECT_EQ(pixels[y * 256 + 127], 0xFF101018u);
        EXPECT_EQ(pixels[y * 256 + 128], 0xFF101018u);
    }
    // A map entry whose colour lies outside the palette cannot occur (16 palettes); a null tile set fails.
    // The fault goes to the current runtime's latch as one the game survives.
    input_.tiles = nullptr;
    FaultLatch latch {};
    port_fault_set_current(&latch);
    testing::internal::CaptureStderr();
    EXPECT_EQ(battle_hud_draw(input_, pixels.data()), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(port_cutscene_fault_text()), "battle HUD render failed");
    port_fault_set_current(nullptr);
    EXPECT_EQ(latch.survived, 1u);
    EXPECT_EQ(latch.flag, 0u);
    EXPECT_EQ(port_cutscene_failed(), 1u);
}

} // namespace
} // namespace battle_hud_test
