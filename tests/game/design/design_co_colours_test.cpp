#include "game/design/design_co_colours.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "tests/game/design/design_fixture.h"
#include "tests/param_tables.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace design_co_colours_test {
namespace {

using design_test::doubles;

constexpr uint32_t kMoved = 0x10002;
constexpr uint32_t kAccepted = 0x10006;

class DesignCoColoursTest : public design_test::Fixture<> {
protected:
    // Buys exactly the given COs (flag-block byte 48 + co / 8, bit co mod 8).
    void buy(std::initializer_list<uint32_t> cos)
    {
        for (uint32_t byte = 48; byte < 52; ++byte)
            save_records_state.gGameFlagsMid[byte] = 0;
        for (uint32_t co : cos)
            save_records_state.gGameFlagsMid[48 + co / 8]
                = static_cast<uint8_t>(save_records_state.gGameFlagsMid[48 + co / 8] | 1u << (co % 8));
    }
    void buy_all()
    {
        for (uint32_t byte = 48; byte < 52; ++byte)
            save_records_state.gGameFlagsMid[byte] = 0xFF;
    }
    uint8_t& setting(uint32_t co) { return save_records_state.gPlayRecords[59 + 28 * co]; }
    int key(uint32_t pressed, uint32_t repeated = 0) { return dc_key(pressed, repeated); }
};

TEST_F(DesignCoColoursTest, OpeningChoosesTheFirstBoughtCo)
{
    buy({ 21, 9 });
    dc_open();
    EXPECT_EQ(design_co.dc_cell, 1u); // row 0: 20 not bought, 21 bought
    EXPECT_EQ(design_co.dc_display_co, 21u);
    buy({});
    dc_open();
    EXPECT_EQ(design_co.dc_cell, kCoNoCell);
    EXPECT_EQ(design_co.dc_grid_row, 7u);
    EXPECT_EQ(design_co.dc_display_co, 0u) << "no CO shows";
    EXPECT_EQ(key(kKeyA), 0);
    EXPECT_EQ(key(0, kKeyDown), 0);
    EXPECT_EQ(design_co.dc_palette_mode, 0u);
    EXPECT_EQ(design_co.dc_cell, kCoNoCell) << "nothing but B acts without a CO";
    EXPECT_EQ(key(kKeyB), 1) << "B leaves";
}

struct GridCase {
    const char* name;
    uint32_t from; // cell (its row is remembered)
    uint32_t keys;
    uint32_t to;
};

class DesignCoGridTest : public DesignCoColoursTest, public kest_test::TableRow<GridCase> { };

// Every CO bought; the empty cell is 7 (row 1, column 3).
const GridCase kGridCases[] = {
    { "down_wraps_from_row_6", 25, kKeyDown, 1 },
    { "up_wraps_from_row_0", 2, kKeyUp, 26 },
    { "down_skips_the_empty_cell", 3, kKeyDown, 11 },
    { "up_skips_the_empty_cell", 11, kKeyUp, 3 },
    { "right_onto_the_empty_cell_searches_down", 6, kKeyRight, 11 },
    { "left_wraps_onto_the_empty_cell_and_searches_up", 4, kKeyLeft, 3 },
};

KEST_TABLE_TEST(DesignCoGridTest, Moves)
{
    const GridCase& c = table_row();
    buy_all();
    dc_open();
    dc_select(c.from, 1);
    key(0, c.keys);
    EXPECT_EQ(design_co.dc_cell, c.to);
}

KEST_TABLE(Design, DesignCoGridTest, kest_test::table_rows(kGridCases), design_test::CaseName());

TEST_F(DesignCoColoursTest, AColumnWithoutBoughtCosIsPassedOver)
{
    buy({ 20, 9 }); // cells 0 (row 0) and 12 (row 3), both in column 0
    dc_open();
    key(0, kKeyRight); // columns 1, 2 and 3 hold nothing bought: column 0 from row 1 down
    EXPECT_EQ(design_co.dc_cell, 12u);
    EXPECT_EQ(design_co.dc_grid_row, 0u) << "a sideways move keeps the remembered row";
    EXPECT_EQ(design_co.dc_slide, kCoSlideFrames);
    EXPECT_EQ(doubles().sounds.back(), kMoved);
}

TEST_F(DesignCoColoursTest, ThePaletteSetsTheVariantAndThePictureFromRankTen)
{
    buy({ 20 });
    dc_open();
    setting(20) = 0x80 | 3 << 3 | 0x05; // variant 3; the other bits stay
    key(kKeyA);
    ASSERT_EQ(design_co.dc_palette_mode, 1u);
    EXPECT_EQ(design_co.dc_variant, 3u);
    key(0, kKeyRight);
    EXPECT_EQ(design_co.dc_variant, 4u);
    key(kKeyStart); // Start is A here
    EXPECT_EQ(setting(20), 0x80 | 4 << 3 | 0x05);
    EXPECT_EQ(design_co.dc_changed, 1u << 20);
    EXPECT_EQ(doubles().sounds.back(), kAccepted);
    doubles().skill_rank = 9;
    key(0, kKeyDown);
    EXPECT_EQ(design_co.dc_variant, 4u) << "no picture button below rank 10";
    design_co.dc_variant = kCoPictureButton;
    key(kKeyA);
    EXPECT_EQ(setting(20) & 0x40, 0) << "nor can it be applied";
    design_co.dc_variant = 4;
    doubles().skill_rank = 10;
    key(0, kKeyDown);
    EXPECT_EQ(design_co.dc_variant, kCoPictureButton);
    key(kKeyA);
    EXPECT_EQ(setting(20), 0x80 | 0x40 | 4 << 3 | 0x05);
    key(kKeyA);
    EXPECT_EQ(setting(20), 0x80 | 4 << 3 | 0x05) << "twice restores the picture";
    key(0, kKeyUp);
    EXPECT_EQ(design_co.dc_variant, 4u);
    key(0, kKeyLeft);
    key(0, kKeyLeft);
    key(0, kKeyLeft);
    key(0, kKeyLeft);
    key(0, kKeyLeft);
    EXPECT_EQ(design_co.dc_variant, 7u) << "wraps below 0";
}

// In the palette, for a CO with the picture button (rank 10 on) Down held with Left or Right goes to the button and Up
// with Left or Right steps nothing; for a CO without it Up or Down held with Left or Right still steps the colour.
struct PaletteCase {
    const char* name;
    int32_t rank;
    uint32_t from; // the chosen button (0..7 a colour, 8 the picture)
    uint32_t repeated;
    uint32_t to;
};

class DesignCoPaletteTest : public DesignCoColoursTest, public kest_test::TableRow<PaletteCase> { };

const PaletteCase kPaletteCases[] = {
    { "picture_down_right_goes_to_the_button", 10, 3, kKeyDown | kKeyRight, kCoPictureButton },
    { "picture_down_left_goes_to_the_button", 10, 3, kKeyDown | kKeyLeft, kCoPictureButton },
    { "picture_up_right_steps_nothing", 10, 3, kKeyUp | kKeyRight, 3 },
    { "picture_right_alone_steps", 10, 3, kKeyRight, 4 },
    { "picture_button_up_left_goes_back", 10, kCoPictureButton, kKeyUp | kKeyLeft, 3 },
    { "picture_button_right_stays", 10, kCoPictureButton, kKeyRight, kCoPictureButton },
    { "no_picture_down_right_steps", 9, 3, kKeyDown | kKeyRight, 4 },
    { "no_picture_up_left_steps", 9, 3, kKeyUp | kKeyLeft, 2 },
    { "no_picture_down_alone_stays", 9, 3, kKeyDown, 3 },
};

KEST_TABLE_TEST(DesignCoPaletteTest, VerticalKeysWinOnlyForACoWithThePicture)
{
    const PaletteCase& c = table_row();
    buy({ 20 });
    doubles().skill_rank = c.rank;
    setting(20) = 3 << 3;
    dc_open();
    key(kKeyA);
    ASSERT_EQ(design_co.dc_palette_mode, 1u);
    design_co.dc_variant = c.from;
    key(0, c.repeated);
    EXPECT_EQ(design_co.dc_variant, c.to);
    if (c.to != c.from) {
        EXPECT_EQ(doubles().sounds.back(), kMoved);
    }
}

KEST_TABLE(Design, DesignCoPaletteTest, kest_test::table_rows(kPaletteCases), design_test::CaseName());

TEST_F(DesignCoColoursTest, LeavingAsksToSaveOnlyAfterAChange)
{
    buy({ 20 });
    dc_open();
    EXPECT_EQ(key(kKeyB), 1) << "no change: leaves at once";
    dc_open();
    key(kKeyA);
    key(kKeyA); // applies variant of the byte: a change
    EXPECT_EQ(key(kKeyB), 0) << "back to the grid";
    EXPECT_EQ(design_co.dc_palette_mode, 0u);
    EXPECT_EQ(key(kKeyB), 0);
    ASSERT_EQ(design_co.dc_prompt, 1u);
    EXPECT_EQ(design_co.dc_yes, 0u) << "the cursor starts on no";
    key(0, kKeyRight);
    EXPECT_EQ(design_co.dc_yes, 1u);
    // A failed save keeps the prompt with the error; B closes it and clears the error.
    doubles().colour_save_answer = 0;
    EXPECT_EQ(key(kKeyA), 0);
    EXPECT_EQ(design_co.dc_prompt, 1u);
    EXPECT_EQ(design_co.dc_error, 1u);
    EXPECT_EQ(key(kKeyB), 0);
    EXPECT_EQ(design_co.dc_prompt, 0u);
    EXPECT_EQ(design_co.dc_error, 0u);
    // Yes by a tap: saved, then left.
    key(kKeyB);
    doubles().colour_save_answer = 1;
    EXPECT_EQ(dc_tap(150, 170), 1);
    EXPECT_EQ(doubles().colour_saves, (std::vector<int> { 1 << 20, 1 << 20 }));
    EXPECT_EQ(design_co.dc_changed, 0u);
    EXPECT_EQ(design_co.dc_prompt, 0u);
    // No: nothing written.
    dc_open();
    key(kKeyA);
    key(0, kKeyRight);
    key(kKeyA);
    key(kKeyB);
    key(kKeyB);
    EXPECT_EQ(dc_tap(190, 170), 1);
    EXPECT_EQ(doubles().colour_saves.size(), 2u);
}

// "No" on the save prompt, by key or by tap, drops the changes: every CO changed in the room has its colour and
// picture back as they were when the room opened, however often it was changed, so no later save of the play records
// writes them; the byte's other bits and the COs not changed keep theirs.
struct NoCase {
    const char* name;
    bool tap; // No by a tap, else A with the cursor on No
    bool failed_save_first; // a failed Yes, B, and the prompt again before No
};

class DesignCoNoTest : public DesignCoColoursTest, public kest_test::TableRow<NoCase> { };

const NoCase kNoCases[] = {
    { "a_key", false, false },
    { "a_tap", true, false },
    { "after_a_failed_save", false, true },
};

KEST_TABLE_TEST(DesignCoNoTest, DropsEveryChangeMadeInTheRoom)
{
    const NoCase& c = table_row();
    buy({ 20, 21, 1 });
    doubles().skill_rank = 10;
    const uint8_t co20 = 0x80 | 2 << 3 | 0x05; // variant 2, no picture
    const uint8_t co21 = 0x40 | 6 << 3 | 0x02; // variant 6, the picture
    const uint8_t co1 = 0x80 | 5 << 3; // not changed
    setting(20) = co20;
    setting(21) = co21;
    setting(1) = co1;
    dc_open();
    // CO 20: variant 2 stepped to 3 and applied, then to 4 and applied, then the picture.
    key(kKeyA);
    key(0, kKeyRight);
    key(kKeyA);
    ASSERT_EQ(setting(20), 0x80 | 3 << 3 | 0x05);
    key(0, kKeyRight);
    key(kKeyA);
    key(0, kKeyDown);
    key(kKeyA);
    ASSERT_EQ(setting(20), 0x80 | 0x40 | 4 << 3 | 0x05);
    // CO 21: the picture off and variant 0.
    key(kKeyB);
    key(0, kKeyRight);
    key(kKeyA);
    key(0, kKeyDown);
    key(kKeyA);
    key(0, kKeyUp);
    key(0, kKeyRight);
    key(0, kKeyRight);
    key(kKeyA);
    ASSERT_EQ(setting(21), 0 << 3 | 0x02);
    key(kKeyB);
    key(kKeyB);
    ASSERT_EQ(design_co.dc_prompt, 1u);
    if (c.failed_save_first) {
        doubles().colour_save_answer = 0;
        key(0, kKeyRight);
        key(kKeyA);
        ASSERT_EQ(design_co.dc_error, 1u);
        key(kKeyB);
        key(kKeyB);
        ASSERT_EQ(design_co.dc_prompt, 1u);
    }
    ASSERT_EQ(design_co.dc_yes, 0u);
    EXPECT_EQ(c.tap ? dc_tap(190, 170) : key(kKeyA), 1) << "No leaves the room";
    EXPECT_EQ(setting(20), co20) << "CO 20 is back at variant 2 without the picture";
    EXPECT_EQ(setting(21), co21) << "CO 21 is back at variant 6 with the picture";
    EXPECT_EQ(setting(1), co1);
    EXPECT_EQ(design_co.dc_changed, 0u);
    EXPECT_EQ(doubles().colour_saves.size(), c.failed_save_first ? 1u : 0u);
    // A later visit that changes only CO 1 and is declined leaves the others as they are.
    dc_open();
    dc_select(2, 1);
    key(kKeyA);
    key(0, kKeyLeft);
    key(kKeyA);
    key(kKeyB);
    key(kKeyB);
    key(kKeyA);
    EXPECT_EQ(setting(1), co1);
    EXPECT_EQ(setting(20), co20);
}

KEST_TABLE(Design, DesignCoNoTest, kest_test::table_rows(kNoCases), design_test::CaseName());

TEST_F(DesignCoColoursTest, TapsChooseCosAndVariants)
{
    buy({ 20, 5 });
    dc_open();
    EXPECT_EQ(dc_tap(8 + 48 * 3 + 4, 24 + 4), 0); // the empty cell (row 1, column 3)
    EXPECT_EQ(design_co.dc_cell, 0u);
    dc_tap(8 + 48 * 2 + 4, 24 + 15); // row 1, column 2: CO 5, selected and opened
    EXPECT_EQ(design_co.dc_cell, 6u);
    EXPECT_EQ(design_co.dc_palette_mode, 1u);
    dc_tap(66, 53); // button 2's box: x 66..93, y 53..80
    EXPECT_EQ((setting(5) >> 3) & 7, 2);
    EXPECT_EQ(design_co.dc_row_variant, 2u);
    dc_tap(120, 120); // the picture button below rank 10: nothing
    EXPECT_EQ(setting(5) & 0x40, 0);
    EXPECT_EQ(dc_tap(230, 170), 0); // back corner: to the grid
    EXPECT_EQ(design_co.dc_palette_mode, 0u);
}

TEST_F(DesignCoColoursTest, ThePictureSlidesOutChangesAndSlidesBack)
{
    buy({ 20, 21 });
    dc_open();
    dc_select(1, 0);
    // (steps taken, counter, offset, shown CO): offset 18 s below 9, 144 for 9..11, 360 - 18 s from 12.
    const struct {
        uint32_t slide;
        int32_t offset;
        uint32_t shown;
    } frames[] = { { 19, 18, 20 }, { 15, 90, 20 }, { 12, 144, 21 }, { 9, 144, 21 }, { 8, 144, 21 }, { 1, 18, 21 },
        { 0, 0, 21 } };
    uint32_t slide = kCoSlideFrames;
    for (const auto& f : frames) {
        while (slide > f.slide) {
            dc_slide_step();
            --slide;
        }
        EXPECT_EQ(design_co.dc_slide, f.slide);
        EXPECT_EQ(dc_slide_offset(), f.offset) << "counter " << f.slide;
        EXPECT_EQ(design_co.dc_display_co, f.shown) << "counter " << f.slide;
    }
}

// The queries along one visit: CO 21's variant 5 chosen, moved to 6, the picture button, then the save prompt.
TEST_F(DesignCoColoursTest, TheQueriesFollowTheCursorThePaletteAndThePrompt)
{
    struct Step {
        const char* what;
        uint32_t pressed, repeated;
        uint32_t co, variant;
        int palette, prompt;
    };
    buy_all();
    doubles().skill_rank = 10;
    setting(21) = 5 << 3;
    EXPECT_EQ(port_front_design_co_id(), 0u) << "no cell before the room opens";
    dc_open();
    const Step steps[] = {
        { "opened on cell 0", 0, 0, 20, 0, 0, 0 },
        { "right to cell 1", 0, kKeyRight, 21, 0, 0, 0 },
        { "A opens the palette on the CO's variant", kKeyA, 0, 21, 5, 1, 0 },
        { "right to variant 6", 0, kKeyRight, 21, 6, 1, 0 },
        { "down to the picture button", 0, kKeyDown, 21, kCoPictureButton, 1, 0 },
        { "A toggles the picture", kKeyA, 0, 21, kCoPictureButton, 1, 0 },
        { "B back to the grid", kKeyB, 0, 21, kCoPictureButton, 0, 0 },
        { "B opens the save prompt", kKeyB, 0, 21, kCoPictureButton, 0, 1 },
        { "A on no leaves", kKeyA, 0, 21, kCoPictureButton, 0, 0 },
    };
    for (const Step& s : steps) {
        key(s.pressed, s.repeated);
        EXPECT_EQ(port_front_design_co_id(), s.co) << s.what;
        EXPECT_EQ(port_front_design_co_variant(), s.variant) << s.what;
        EXPECT_EQ(port_front_design_co_palette(), s.palette) << s.what;
        EXPECT_EQ(port_front_design_co_save_prompt(), s.prompt) << s.what;
    }
    buy({});
    dc_open();
    EXPECT_EQ(port_front_design_co_id(), 0u) << "no CO bought: no cell";
}

} // namespace
} // namespace design_co_colours_test
