// The upper-screen battle panel and the field HUD on generated battles (player 1 human, player 2 computer), with the
// kit's panel art (tools/fixture_kit/battle_panel_art.h) placed in the program tables for each test and the other
// subsystems' drawing services replaced by recorders.
#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_panel.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/co_text.h"
#include "game/battle_view/menu_buttons.h"
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/ui_text.h"
#include "game/battle_view/unit_card.h"
#include "game/rules/funds.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/rom_files.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_panel_art.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/unit_card_art.h"
#include "unit_icon_fixture.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace battle_panel_test {
namespace {

constexpr uint32_t kUntouched = 0x12345678;

// What the recorders saw and how they answer.
struct Recorder {
    std::vector<std::array<int32_t, 3>> numbers; // value, x, y
    std::vector<std::array<int32_t, 4>> army_icons; // player, kind, x, y
    std::vector<std::array<int32_t, 4>> huds; // player, x, y, hide
    int meters = 0; // lower-screen power meters drawn
    int background = -1; // answer of the moving background (0: it paints its stripes)
    int rules = 0; // answer of the rules page
    int rules_row = -1; // row the rules page was asked for
    int survival_active = 0;
    uint32_t course_mode = 0;
    uint32_t remaining = 0;
    int flag_59 = 0; // progress flag 59
    bool paint = false; // the recorders draw markers (golden frames)
};
// The recorders' state of the running test.
Recorder rec;

void paint_box(uint32_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    for (int32_t row = y; row < y + h; ++row)
        for (int32_t column = x; column < x + w; ++column)
            if (column >= 0 && column < 256 && row >= 0 && row < 192)
                pixels[row * 256 + column] = colour;
}

// Diagonal stripes moving with the phase.
int record_background(uint32_t* pixels, uint32_t phase)
{
    if (rec.background == 0)
        for (int32_t y = 0; y < 192; ++y)
            for (int32_t x = 0; x < 256; ++x)
                pixels[y * 256 + x] = ((x + y + static_cast<int32_t>(phase)) / 8) % 2 != 0 ? 0xFF9CC4DA : 0xFF8FB8D0;
    return rec.background;
}
void record_number(uint32_t* pixels, uint32_t value, int32_t x, int32_t y)
{
    rec.numbers.push_back({ static_cast<int32_t>(value), x, y });
    if (rec.paint)
        do {
            paint_box(pixels, x + 1, y + 2, 6, 12, 0xFF303050);
            x -= 8;
            value /= 10;
        } while (value != 0);
}
void record_army_icon(uint32_t* pixels, uint32_t player, uint32_t kind, int32_t x, int32_t y)
{
    rec.army_icons.push_back({ static_cast<int32_t>(player), static_cast<int32_t>(kind), x, y });
    if (rec.paint)
        paint_box(pixels, x + 1, y + 1, 14, 14, kind == 0 ? 0xFFC04040 : kind == 1 ? 0xFF40A040 : 0xFF4040C0);
}
void record_hud(uint32_t* pixels, uint32_t player, int32_t x, int32_t y, uint32_t hide)
{
    rec.huds.push_back({ static_cast<int32_t>(player), x, y, static_cast<int32_t>(hide) });
    if (rec.paint) {
        paint_box(pixels, x, y, 56, 36, 0xFF202020);
        paint_box(pixels, x + 2, y + 2, 52, 32, hide != 0 ? 0xFFB0B0B0 : 0xFFF0E0A0);
    }
}
void record_meters(uint32_t*)
{
    ++rec.meters;
}
int record_rules(uint32_t*, int, int row)
{
    rec.rules_row = row;
    return rec.rules;
}
int survival_active()
{
    return rec.survival_active;
}
uint32_t course_mode()
{
    return rec.course_mode;
}
uint32_t remaining()
{
    return rec.remaining;
}
int game_flag(GameFlag flag)
{
    return flag == kFlagMoveType8Shown ? rec.flag_59 : 0;
}

// A program table saved for the test and put back afterwards.
class SavedTable {
public:
    SavedTable(void* table, size_t bytes)
        : table_(static_cast<uint8_t*>(table))
        , saved_(table_, table_ + bytes)
    {
    }
    ~SavedTable() { std::memcpy(table_, saved_.data(), saved_.size()); }
    SavedTable(const SavedTable&) = delete;
    SavedTable& operator=(const SavedTable&) = delete;

private:
    uint8_t* table_;
    std::vector<uint8_t> saved_;
};

template <class Base = ::testing::Test> class PanelFixture : public icon_test::Fixture<Base> {
protected:
    void SetUp() override
    {
        icon_test::Fixture<Base>::SetUp();
        ASSERT_EQ(port_native_ui_load(), 1) << "the kit's font";
        for (auto [table, bytes] : std::vector<std::pair<void*, size_t>> {
                 { art_data_ov000_0234eb84_s32_5, sizeof(art_data_ov000_0234eb84_s32_5) },
                 { art_Ov000_gTerrainPanelMoveTypes_int, sizeof(art_Ov000_gTerrainPanelMoveTypes_int) },
                 { art_Ov000_gTerrainPanelIconPos_int_2, sizeof(art_Ov000_gTerrainPanelIconPos_int_2) },
                 { art_Ov000_gTerrainPanelCostPos_int, sizeof(art_Ov000_gTerrainPanelCostPos_int) },
                 { art_data_ov000_022da5f4_u8, sizeof(art_data_ov000_022da5f4_u8) },
                 { art_data_02138c68_u8, sizeof(art_data_02138c68_u8) },
                 { presentation_tables.Ov000_gTerrainStats, sizeof(presentation_tables.Ov000_gTerrainStats) },
                 { terrain_picture_bytes, sizeof(terrain_picture_bytes) } })
            saved_.push_back(std::make_unique<SavedTable>(table, bytes));
        std::memcpy(art_data_ov000_0234eb84_s32_5, kit::panel_player_rows().data(), 100);
        std::memcpy(art_Ov000_gTerrainPanelMoveTypes_int, kit::panel_move_types().data(), 36);
        std::memcpy(art_Ov000_gTerrainPanelIconPos_int_2, kit::panel_icon_slots().data(), 64);
        std::memcpy(art_Ov000_gTerrainPanelCostPos_int, kit::panel_cost_slots().data(), 64);
        copy(art_data_ov000_022da5f4_u8, kit::panel_frame_cells());
        copy(art_data_02138c68_u8, kit::panel_day_palette());
        // The ROM tree of the test: the panel's popup art now, the day glyphs when a test adds them.
        tree_.add_lz77("bmap/09f", kit::panel_popup_tiles()).add_raw("bmap/0a0", kit::panel_popup_palette());
        files_.emplace("KEST_FILES", tree_.root().c_str());

        rec = Recorder {};
        BattleViewHooks hooks = battle_view_neutral_hooks();
        hooks.port_front_battle_background = record_background;
        hooks.port_power_draw_upper_number = record_number;
        hooks.port_power_draw_army_icon = record_army_icon;
        hooks.port_power_draw_upper_hud = record_hud;
        hooks.port_power_draw_hud = record_meters;
        hooks.port_front_battle_rules = record_rules;
        hooks.port_survival_active = survival_active;
        hooks.port_survival_course_mode = course_mode;
        hooks.port_survival_remaining = remaining;
        battle_view_install_hooks(&hooks);
        RulesHooks rules = rules_hooks();
        rules.GameFlag_IsSet = game_flag;
        rules_install_hooks(&rules);

        this->build(map());
    }
    void TearDown() override
    {
        battle_view_install_hooks(nullptr);
        files_.reset();
        saved_.clear();
        icon_test::Fixture<Base>::TearDown();
    }

    template <class Table> void copy(Table& table, const kit::Bytes& bytes)
    {
        ASSERT_LE(bytes.size(), sizeof(table));
        std::memcpy(&table, bytes.data(), bytes.size());
    }

    // 10 x 6: player 1's city at (1, 1) and foot at (0, 0); player 2's HQ at (8, 1), city at (4, 3) and a hidden
    // stealth at (2, 0), two cells from the foot.
    kit::BattleBuilder map(bool fog = true)
    {
        kit::BattleBuilder battle(
            { "..........", ".C......H.", "..........", "....C.....", "..........", "........F." });
        battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).fog(fog);
        battle.owner(1, 1, 1).owner(8, 1, 2).owner(4, 3, 2);
        battle.unit(1, kit::kFoot, 0, 0).unit(2, kit::kStealth, 2, 0).flags(1u << 5);
        return battle;
    }
    void cursor(int16_t x, int16_t y)
    {
        this->state().cursor_x = x;
        this->state().cursor_y = y;
    }
    std::vector<uint32_t> screen(uint32_t value = kUntouched) { return std::vector<uint32_t>(256 * 192, value); }
    // The recorded numbers drawn at (x, y).
    std::vector<int32_t> numbers_at(int32_t x, int32_t y)
    {
        std::vector<int32_t> found;
        for (const auto& number : rec.numbers)
            if (number[1] == x && number[2] == y)
                found.push_back(number[0]);
        return found;
    }
    // The kit's terrain picture (its first `bytes` bytes) as kind's picture, with its palette.
    void picture(uint32_t kind, size_t bytes)
    {
        const TerrainStats& stats = presentation_tables.Ov000_gTerrainStats[kind];
        picture_at(static_cast<uint32_t>(stats.picture - terrain_picture_bytes),
            static_cast<uint32_t>(stats.palette - terrain_picture_bytes), bytes);
    }
    // The same as the owned-city picture of row `row` (its picture and palette addresses in terrain_owned_city).
    void city_picture(uint32_t row, size_t bytes)
    {
        const uint8_t* entry = terrain_owned_city + 24 * row;
        const auto address = [](const uint8_t* at) {
            return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16 | at[3] << 24) - kTerrainPictureArea;
        };
        picture_at(address(entry), address(entry + 4), bytes);
    }
    void picture_at(uint32_t pictureOffset, uint32_t paletteOffset, size_t bytes)
    {
        kit::Bytes raw = kit::panel_terrain_picture();
        raw.resize(bytes);
        const kit::Bytes packed = kit::lz77_compress(raw);
        const kit::Bytes palette = kit::panel_terrain_palette();
        ASSERT_LE(pictureOffset + packed.size(), sizeof(terrain_picture_bytes));
        ASSERT_LE(paletteOffset + palette.size(), sizeof(terrain_picture_bytes));
        std::memcpy(terrain_picture_bytes + pictureOffset, packed.data(), packed.size());
        std::memcpy(terrain_picture_bytes + paletteOffset, palette.data(), palette.size());
    }
    // Plain terrain without a name text ("Unknown") and with the kit's text "Wait" (bank 0, first id 0xEB000000) as
    // its description.
    void named_plain()
    {
        presentation_tables.Ov000_gTerrainStats[kit::kPlain].unk_10 = 0;
        presentation_tables.Ov000_gTerrainStats[kit::kPlain].unk_14 = 0xEB000001;
    }
    // The day glyph file in an extracted ROM tree.
    void day_glyphs() { tree_.add_lz77("national/000", kit::panel_day_glyphs()); }

    kit::TempDir dir_ { "battle-panel" };
    kit::RomTree tree_ { dir_.path() };
    std::optional<kit::ScopedEnv> files_; // KEST_FILES at the tree, set after the kit's rules data is loaded

private:
    std::vector<std::unique_ptr<SavedTable>> saved_;
};

class BattlePanelTest : public PanelFixture<> { };

// --- co_block --------------------------------------------------------------------------------------------------

struct BlockCase {
    const char* name;
    std::string text;
    int32_t width;
    int32_t limit; // y limit, lines start at y 40
    std::vector<std::string> lines; // drawn at y 40, 56, ...
};

// Advances (glyph width + 1) of the kit's readable font: letters 8, space 4.
const BlockCase kBlockCases[] = {
    // GGG (24) + space (28) fits 32; the next G (36) breaks at the space.
    { "BreaksAtTheLastSpace", "GGG GGG", 32, 192, { "GGG", "GGG" } },
    // Four G (32) pass 24: without a space the whole line is drawn.
    { "BreaksWholeLineWithoutSpace", "GGGGGG", 24, 192, { "GGG", "GGG" } },
    // A space at position 0 is no break point: space and two G (20), the third G (28) breaks the whole line.
    { "SpaceAtStartIsNoBreak", " GGGG", 24, 192, { " GG", "GG" } },
    { "CarriageReturnEndsTheLine", "AG\rGA", 240, 192, { "AG", "GA" } },
    { "ShiftBytesEndTheLine", "A\x0eG\x0fGA", 240, 192, { "A", "G", "GA" } },
    { "TabSkipsItselfAndTheNextByte", "AG\tXGA", 240, 192, { "AGGA" } },
    { "LineFeedBeforeTheEndEndsTheText", "AG\n", 240, 192, { "AG" } },
    { "OtherControlBytesAreSkipped", "A\x01G\x1fG", 240, 192, { "AGG" } },
    // The break moves y to the limit: the second line and the character that broke are dropped.
    { "BreakAtTheLimitDropsTheRest", "GGG GGG", 32, 56, { "GGG" } },
    { "LimitTestedBeforeEachCharacter", "A\rG\rA", 240, 72, { "A", "G" } },
    // 130 A (1,040 pixels) in a line 2,000 wide: the 127th character breaks the line.
    { "LineHoldsAtMost126Characters", std::string(130, 'A'), 2000, 192, { std::string(126, 'A'), "AAAA" } },
    // 4,094 skipped bytes and two letters are 4,096 input characters; one skipped byte more leaves out the G.
    { "ReadsAtMost4096Characters", std::string(4094, '\x01') + "AG", 240, 192, { "AG" } },
    { "StopsAfter4096Characters", std::string(4095, '\x01') + "AG", 240, 192, { "A" } },
};

class CoBlockTest : public PanelFixture<kest_test::TableTest<BlockCase>> { };

KEST_TABLE_TEST(CoBlockTest, WrapsAndStops)
{
    const BlockCase& c = table_row();
    std::vector<uint32_t> got = screen();
    co_block(got.data(), c.text.c_str(), 8, 40, c.width, c.limit);
    std::vector<uint32_t> want = screen();
    int32_t y = 40;
    for (const std::string& line : c.lines) {
        co_text(want.data(), 8, y, line.c_str());
        y += 16;
    }
    EXPECT_TRUE(got == want);
    EXPECT_TRUE(got != screen()) << "something was drawn";
}

KEST_TABLE(Text, CoBlockTest, kest_test::table_rows(kBlockCases), rules_test::CaseName());

TEST_F(BattlePanelTest, FourLineDescriptionShowsThree)
{
    std::vector<uint32_t> got = screen();
    port_battle_draw_terrain_description(got.data(), "AG\rGA\rGG\rAA");
    std::vector<uint32_t> want = screen();
    co_text(want.data(), 8, 136, "AG");
    co_text(want.data(), 8, 152, "GA");
    co_text(want.data(), 8, 168, "GG");
    EXPECT_TRUE(got == want);
}

// --- Day counter -----------------------------------------------------------------------------------------------

struct DayCase {
    const char* name;
    uint32_t day;
    std::vector<std::array<int32_t, 2>> glyphs; // glyph, x
};

const DayCase kDayCases[] = {
    { "DayZeroShowsOne", 0, { { 1, 238 }, { 11, 216 }, { 12, 232 } } },
    { "DayNine", 9, { { 9, 238 }, { 11, 216 }, { 12, 232 } } },
    // The first digit at 223: glyph 11 at 223 - 22, glyph 12 at 223 - 6.
    { "DayTen", 10, { { 0, 238 }, { 1, 223 }, { 11, 201 }, { 12, 217 } } },
    { "Day65535", 65535, { { 5, 238 }, { 3, 223 }, { 5, 208 }, { 5, 193 }, { 6, 178 }, { 11, 156 }, { 12, 172 } } },
};

class DayGlyphTest : public kest_test::TableTest<DayCase> { };

KEST_TABLE_TEST(DayGlyphTest, GlyphsAndPositions)
{
    BattlePanelGlyph glyphs[kBattlePanelDayGlyphs] = {};
    const uint32_t count = battle_panel_day_glyphs(table_row().day, glyphs);
    std::vector<std::array<int32_t, 2>> got;
    for (uint32_t index = 0; index < count; ++index)
        got.push_back({ static_cast<int32_t>(glyphs[index].glyph), glyphs[index].x });
    EXPECT_EQ(got, table_row().glyphs);
}

KEST_TABLE(Days, DayGlyphTest, kest_test::table_rows(kDayCases), rules_test::CaseName());

TEST_F(BattlePanelTest, DayCounterLoadsItsGlyphsAndRemembersAMissingFileUntilTheNextBattle)
{
    state().day = 10;
    std::vector<uint32_t> pixels = screen();
    port_battle_draw_day_counter(pixels.data());
    EXPECT_TRUE(pixels == screen()) << "no glyph file: nothing drawn";
    EXPECT_EQ(fault(), "");

    day_glyphs();
    port_battle_draw_day_counter(pixels.data());
    EXPECT_TRUE(pixels == screen()) << "the file's absence is remembered for the rest of the battle";
    EXPECT_EQ(fault(), "");

    port_file_clear_regions(); // as the next battle's preparation does
    port_battle_draw_day_counter(pixels.data());
    // Glyph g's block (columns 3..12, rows 6..25) in colour g % 14 + 1 = (2c << 10 | 31 - 2c), outline black.
    EXPECT_EQ(pixels[10 * 256 + 243], 0xFFEE0010u) << "glyph 0 at 238: colour 1";
    EXPECT_EQ(pixels[6 * 256 + 241], 0xFF000000u) << "glyph 0's outline";
    EXPECT_EQ(pixels[10 * 256 + 233], 0xFFDE0020u) << "glyph 1 at 223: colour 2";
    EXPECT_EQ(pixels[10 * 256 + 206], 0xFF3900C5u) << "glyph 11 at 201: colour 12";
    EXPECT_EQ(pixels[10 * 256 + 222], 0xFF2900D5u) << "glyph 12 at 217, over glyph 1: colour 13";
    EXPECT_EQ(pixels[10 * 256 + 203], kUntouched) << "colour 0 is transparent";
    EXPECT_EQ(pixels[32 * 256 + 243], kUntouched) << "rows 0..31 only";
}

// --- Popup cells ------------------------------------------------------------------------------------------------

TEST_F(BattlePanelTest, PopupCellsMirrorAndKeepIndexZeroClearOnAndOffTheScreen)
{
    // Cell 5: the pixel at column c, row r has index (c + r) % 4; index 0 leaves the screen as it was.
    kit::Bytes tiles = kit::panel_popup_tiles();
    for (uint32_t row = 0; row < 8; ++row)
        for (uint32_t pair = 0; pair < 4; ++pair)
            tiles[5 * 32 + row * 4 + pair]
                = static_cast<uint8_t>((2 * pair + row) % 4 | ((2 * pair + 1 + row) % 4) << 4);
    tree_.add_lz77("bmap/09f", tiles);
    ASSERT_EQ(popup_load(), 1);
    constexpr uint32_t kBlue = 0xFF4141BDu; // index 1, 0x5D08: 8, 8, 23 of 31
    constexpr uint32_t kCream = 0xFFFFEEDEu; // index 2, 0x6FBF: 31, 29, 27 of 31
    const uint16_t mirrored = 5 | 0x400 | 0x800;
    const auto at = [](const std::vector<uint32_t>& pixels, int32_t x, int32_t y) { return pixels[y * 256 + x]; };

    // On the screen, mirrored both ways: (100 + c, 50 + r) shows (7 - c, 7 - r), index (14 - c - r) % 4.
    std::vector<uint32_t> pixels = screen();
    popup_sprite_cell_map(pixels.data(), mirrored, 100, 50);
    EXPECT_EQ(at(pixels, 100, 50), kCream);
    EXPECT_EQ(at(pixels, 100, 51), kBlue);
    EXPECT_EQ(at(pixels, 101, 51), kUntouched);
    EXPECT_EQ(at(pixels, 107, 57), kUntouched); // (14 - 7 - 7) % 4 = 0
    EXPECT_EQ(at(pixels, 107, 56), kBlue); // (14 - 7 - 6) % 4 = 1
    // Unmirrored: (120 + c, 50 + r) shows index (c + r) % 4.
    popup_sprite_cell_map(pixels.data(), 5, 120, 50);
    EXPECT_EQ(at(pixels, 120, 50), kUntouched);
    EXPECT_EQ(at(pixels, 121, 50), kBlue);
    EXPECT_EQ(at(pixels, 121, 51), kCream);
    // The colours looked up once for many cells draw the same.
    std::vector<uint32_t> same = screen();
    uint32_t colours[16];
    popup_colours(colours);
    popup_sprite_cell_map(same.data(), mirrored, 100, 50, colours);
    popup_sprite_cell_map(same.data(), 5, 120, 50, colours);
    EXPECT_TRUE(same == pixels);

    // Cut by the left and the bottom edge: what is left matches the whole cell's pixels.
    std::vector<uint32_t> cut = screen();
    popup_sprite_cell_map(cut.data(), mirrored, -4, 188, colours);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 4; column < 8; ++column)
            EXPECT_EQ(at(cut, column - 4, 188 + row), at(pixels, 100 + column, 50 + row)) << column << ", " << row;
    EXPECT_EQ(at(cut, 4, 188), kUntouched);
}

// --- The cursor cell -------------------------------------------------------------------------------------------

TEST_F(BattlePanelTest, CursorOffTheMapLeavesOnlyTheBackground)
{
    rec.background = 0;
    day_glyphs();
    std::vector<uint32_t> background = screen();
    record_background(background.data(), 0);
    for (auto [x, y] : { std::pair { 10, 0 }, std::pair { 0, -1 }, std::pair { -1, 3 }, std::pair { 3, 6 } }) {
        cursor(static_cast<int16_t>(x), static_cast<int16_t>(y));
        std::vector<uint32_t> pixels = screen();
        port_battle_draw_top(pixels.data());
        EXPECT_TRUE(pixels == background) << x << ", " << y;
    }
    // On the map the panel draws (and without its art the flat colour stands in for the background).
    cursor(5, 4);
    rec.background = -1;
    std::vector<uint32_t> pixels = screen();
    port_battle_draw_top(pixels.data());
    EXPECT_EQ(pixels[190 * 256 + 255], 0xFFF8F4DAu);
    EXPECT_NE(pixels[10 * 256 + 243], 0xFFF8F4DAu) << "the day counter";
}

struct CellCase {
    const char* name;
    bool fog;
    int16_t x, y;
    uint32_t kind, owner, unit;
};

const CellCase kCellCases[] = {
    { "FoggedUnseenCityIsUnowned", true, 4, 3, kit::kCity, 0, 0 },
    { "CityWithoutFogKeepsItsOwner", false, 4, 3, kit::kCity, 2, 0 },
    { "FoggedHqKeepsItsOwner", true, 8, 1, kit::kHq, 2, 0 },
    { "OwnCityIsSeen", true, 1, 1, kit::kCity, 1, 0 },
    { "SeenOwnUnit", true, 0, 0, kit::kPlain, 0, 1 },
    // The stealth's cell is seen, but the hidden unit is not shown: the army panels take the right half.
    { "HiddenEnemyIsNotShown", true, 2, 0, kit::kPlain, 0, 0 },
};

class BattlePanelCellTest : public PanelFixture<kest_test::TableTest<CellCase>> { };

KEST_TABLE_TEST(BattlePanelCellTest, ShowsWhatTheViewerMaySee)
{
    const CellCase& c = table_row();
    build(map(c.fog));
    ASSERT_EQ(UnitSlot_IsVisible(65), 0) << "the stealth is hidden";
    ASSERT_NE(state().map_grid_ptr->vision[1][2], 0) << "its cell is seen";
    cursor(c.x, c.y);
    BattlePanelCell cell {};
    ASSERT_TRUE(battle_panel_cell(&cell));
    EXPECT_EQ(cell.kind, c.kind);
    EXPECT_EQ(cell.owner, c.owner);
    EXPECT_EQ(cell.unit_slot, c.unit);
}

KEST_TABLE(Cells, BattlePanelCellTest, kest_test::table_rows(kCellCases), rules_test::CaseName());

TEST_F(BattlePanelTest, IncomeIsTheShownOwners)
{
    // Player 2 has the income skill 70 (+100 on the 1,000 per property).
    kit::BattleBuilder battle = map(true);
    battle.skill(2, 70);
    build(battle);
    cursor(4, 3);
    std::vector<uint32_t> pixels = screen();
    port_battle_draw_top(pixels.data());
    EXPECT_EQ(numbers_at(96, 40), std::vector<int32_t> { 1000 }) << "fogged: owner 0";

    battle.fog(false);
    build(battle);
    cursor(4, 3);
    rec.numbers.clear();
    port_battle_draw_top(pixels.data());
    EXPECT_EQ(numbers_at(96, 40), std::vector<int32_t> { 1100 }) << "seen: player 2";

    cursor(5, 4);
    rec.numbers.clear();
    port_battle_draw_top(pixels.data());
    EXPECT_EQ(numbers_at(96, 40), std::vector<int32_t> {}) << "plain: no income number";
}

TEST_F(BattlePanelTest, TerrainPictureLayout)
{
    // Tile n has colour n % 16 and colour i is red 2i, green 12 (c x 255 / 31: green 98; red 2 -> 16, 6 -> 49,
    // 8 -> 65, 30 -> 246); colour 0 is drawn too.
    picture(kit::kPlain, 1536);
    cursor(5, 4);
    std::vector<uint32_t> pixels = screen();
    port_battle_draw_top(pixels.data());
    EXPECT_EQ(pixels[8 * 256 + 6], 0xFF006200u) << "tile 0, colour 0";
    EXPECT_EQ(pixels[8 * 256 + 14], 0xFF106200u) << "column 8: tile 1";
    EXPECT_EQ(pixels[16 * 256 + 6], 0xFF416200u) << "row 8: tile 4";
    EXPECT_EQ(pixels[16 * 256 + 46], 0xFF316200u) << "column 40, row 8: tile 35 of the narrow block";
    EXPECT_EQ(pixels[71 * 256 + 53], 0xFFF66200u) << "column 47, row 63: tile 47";

    // A picture shorter than 1,536 bytes is left out: the terrain frame's inside (tile 1, cream 0x6FBF) shows.
    picture(kit::kPlain, 1535);
    port_battle_draw_top(pixels.data());
    EXPECT_EQ(pixels[16 * 256 + 14], 0xFFFFEEDEu);
}

TEST_F(BattlePanelTest, FoggedCityShowsTheUnownedPicture)
{
    // Row 0 (no owner) holds the kit's picture; row 2 (player 2's colour slot) one too short to be drawn.
    city_picture(0, 1536);
    city_picture(2, 1535);
    cursor(4, 3);
    std::vector<uint32_t> pixels = screen();
    port_battle_draw_top(pixels.data());
    EXPECT_EQ(pixels[8 * 256 + 6], 0xFF006200u) << "fogged: the unowned picture, tile 0 colour 0";

    build(map(false));
    cursor(4, 3);
    port_battle_draw_top(pixels.data());
    EXPECT_EQ(pixels[8 * 256 + 6], 0xFF4141BDu) << "seen: player 2's picture is left out, the frame shows";
}

struct StarCase {
    const char* name;
    uint32_t stars;
    bool doubled; // skill 5
    uint32_t want;
};

const StarCase kStarCases[] = {
    { "NoStars", 0, false, 0 },
    { "ThreeStars", 3, false, 3 },
    { "DefenceFiftyGivesFour", 5, false, 4 },
    { "DoubledTwoGivesFour", 2, true, 4 },
};

class BattlePanelStarTest : public PanelFixture<kest_test::TableTest<StarCase>> { };

KEST_TABLE_TEST(BattlePanelStarTest, AtMostFourStars)
{
    presentation_tables.Ov000_gTerrainStats[kit::kPlain].defence_stars = table_row().stars;
    if (table_row().doubled)
        state().players_ptr[1].skills[0][0] |= 1u << 4;
    EXPECT_EQ(battle_panel_stars(kit::kPlain), table_row().want);
}

KEST_TABLE(Stars, BattlePanelStarTest, kest_test::table_rows(kStarCases), rules_test::CaseName());

struct MoveCase {
    const char* name;
    std::array<int8_t, 9> costs; // by movement type
    int flag_59;
    std::vector<std::array<int32_t, 2>> want; // icon, cost
};

const MoveCase kMoveCases[] = {
    { "NineAllowedListEight", { 1, 1, 2, 1, 1, 1, 1, 4, 3 }, 1,
        { { 30, 1 }, { 31, 1 }, { 29, 2 }, { 28, 1 }, { 33, 1 }, { 32, 1 }, { 34, 1 }, { 35, 4 } } },
    { "TypeEightWaitsForFlag59", { 1, -1, 2, 1, 1, 1, 1, 4, 3 }, 0,
        { { 30, 1 }, { 29, 2 }, { 28, 1 }, { 33, 1 }, { 32, 1 }, { 34, 1 }, { 35, 4 } } },
    { "TypeEightWithFlag59", { 1, -1, 2, 1, 1, 1, 1, 4, 3 }, 1,
        { { 30, 1 }, { 29, 2 }, { 28, 1 }, { 33, 1 }, { 32, 1 }, { 34, 1 }, { 35, 4 }, { 36, 3 } } },
    { "NoneAllowed", { -1, -1, -1, -1, -1, -1, -1, -1, -1 }, 1, {} },
};

class BattlePanelMoveTest : public PanelFixture<kest_test::TableTest<MoveCase>> { };

KEST_TABLE_TEST(BattlePanelMoveTest, ListsTheAllowedTypes)
{
    // Player 1's table: CO 0, power state 0, selector 0.
    uint8_t* table = const_cast<uint8_t*>(co_tables.gCoTable[0].levels[0].tables[0]);
    ASSERT_NE(table, nullptr);
    SavedTable saved(table, 9 * 32);
    for (uint32_t type = 0; type < 9; ++type)
        table[type * 32 + kit::kRoad] = static_cast<uint8_t>(table_row().costs[type]);
    rec.flag_59 = table_row().flag_59;
    BattlePanelMove moves[kBattlePanelMoveSlots] = {};
    const uint32_t count = battle_panel_moves(kit::kRoad, moves);
    std::vector<std::array<int32_t, 2>> got;
    for (uint32_t index = 0; index < count; ++index)
        got.push_back({ static_cast<int32_t>(moves[index].icon), moves[index].cost });
    EXPECT_EQ(got, table_row().want);
    if (count == 8) {
        // Slot 1 at (7, 9) x 8 with its cost 4 columns right; slot 6 at (1, 15) x 8, slot 7 at (7, 15) x 8.
        EXPECT_EQ((std::array { moves[1].icon_x, moves[1].icon_y, moves[1].cost_x, moves[1].cost_y }),
            (std::array { 56, 72, 88, 72 }));
        EXPECT_EQ((std::array { moves[6].icon_x, moves[6].icon_y, moves[7].icon_x, moves[7].cost_y }),
            (std::array { 8, 120, 56, 120 }));
    }
}

KEST_TABLE(Moves, BattlePanelMoveTest, kest_test::table_rows(kMoveCases), rules_test::CaseName());

// --- Army panels -----------------------------------------------------------------------------------------------

TEST_F(BattlePanelTest, ArmyPanelsOfThreePlayers)
{
    kit::BattleBuilder battle = map(true);
    battle.player(3, kit::kComputer, 2).unit(3, kit::kTank, 9, 5);
    build(battle);
    state().players_ptr[4].controller = kit::kComputer; // not on this three-player map
    cursor(5, 4);
    std::vector<uint32_t> pixels = screen();
    port_battle_draw_top(pixels.data());
    // Rows 1, 7, 13: the area spans y 12..147.
    EXPECT_EQ(pixels[11 * 256 + 112], 0xFFF8F4DAu) << "the flat colour above the area";
    EXPECT_EQ(pixels[12 * 256 + 112], 0xFFED3039u);
    EXPECT_EQ(pixels[13 * 256 + 175], 0xFFED3039u);
    EXPECT_EQ(pixels[14 * 256 + 140], 0xFFF8FBFAu);
    EXPECT_EQ(pixels[146 * 256 + 112], 0xFF424EE9u);
    EXPECT_EQ(pixels[147 * 256 + 175], 0xFF424EE9u);
    EXPECT_EQ(pixels[148 * 256 + 140], 0xFFF8F4DAu);
    EXPECT_EQ(pixels[48 * 256 + 116], 0xFFE8F1F0u) << "player 1's separator at F + 40";
    EXPECT_EQ(pixels[48 * 256 + 115], 0xFFF8FBFAu);
    // The computer players' masks lack bit 1: hidden in fog.
    EXPECT_EQ(
        rec.huds, (std::vector<std::array<int32_t, 4>> { { 1, 192, 12, 0 }, { 2, 192, 60, 1 }, { 3, 192, 108, 1 } }));
    EXPECT_EQ(rec.army_icons.size(), 9u);
    EXPECT_EQ(rec.army_icons[4], (std::array { 2, 2, 120, 80 }));
    EXPECT_EQ(numbers_at(144, 16), std::vector<int32_t> { 1 }) << "player 1's units";
    EXPECT_EQ(numbers_at(144, 32), std::vector<int32_t> { 1 }) << "player 1's city";
    EXPECT_EQ(numbers_at(144, 64), std::vector<int32_t> { 1 }) << "player 2's stealth";
    EXPECT_EQ(numbers_at(144, 80), std::vector<int32_t> {}) << "player 2's properties: ?";
    EXPECT_EQ(numbers_at(144, 128), std::vector<int32_t> {}) << "player 3's properties: ?";

    // A property goal shows the hidden counts; a defeated army is left out.
    state().rules.property_goal = 3;
    state().players_ptr[3].defeat_day = 4;
    rec.numbers.clear();
    rec.huds.clear();
    port_battle_draw_top(pixels.data());
    EXPECT_EQ(numbers_at(144, 80), std::vector<int32_t> { 2 }) << "player 2's HQ and city";
    EXPECT_EQ(rec.huds.size(), 2u);
}

// --- Survival budget -------------------------------------------------------------------------------------------

struct BudgetCase {
    const char* name;
    uint32_t mode;
    uint32_t remaining;
    std::string text; // "" = no box
};

const BudgetCase kBudgetCases[] = {
    { "Time", 0, 3725, "Time 1:02" },
    { "TimeUnderAMinute", 3, 59, "Time 0:00" },
    { "Turns", 2, 7, "Turns 7" },
    { "TurnsOfMode5", 5, 12, "Turns 12" },
    { "FundsDrawNothing", 1, 500, "" },
    { "FundsOfMode4DrawNothing", 4, 500, "" },
};

class SurvivalBudgetTest : public PanelFixture<kest_test::TableTest<BudgetCase>> { };

KEST_TABLE_TEST(SurvivalBudgetTest, BoxAndText)
{
    const BudgetCase& c = table_row();
    state().rules.game_kind = GAME_SURVIVAL;
    rec.survival_active = 1;
    rec.course_mode = c.mode;
    rec.remaining = c.remaining;
    std::vector<uint32_t> got = screen();
    survival_budget_draw(got.data());
    std::vector<uint32_t> want = screen();
    if (!c.text.empty()) {
        for (int32_t y = 176; y < 192; ++y)
            for (int32_t x = 112; x < 256; ++x)
                want[y * 256 + x] = 0xFFF8FBFA;
        port_ui_text(want.data(), 116, 178, c.text.c_str(), 0xFF141B16);
    }
    EXPECT_TRUE(got == want);
}

KEST_TABLE(Budgets, SurvivalBudgetTest, kest_test::table_rows(kBudgetCases), rules_test::CaseName());

TEST_F(BattlePanelTest, SurvivalBudgetOnlyInAnActiveSurvivalBattle)
{
    rec.course_mode = 2;
    rec.remaining = 7;
    std::vector<uint32_t> pixels = screen();
    rec.survival_active = 1;
    survival_budget_draw(pixels.data());
    EXPECT_TRUE(pixels == screen()) << "a free battle";
    state().rules.game_kind = GAME_SURVIVAL;
    rec.survival_active = 0;
    survival_budget_draw(pixels.data());
    EXPECT_TRUE(pixels == screen()) << "no run active";
}

// --- Menu panels and the field HUD -----------------------------------------------------------------------------

TEST_F(BattlePanelTest, MenuPanels)
{
    std::vector<uint32_t> pixels = screen();
    EXPECT_EQ(port_menu_draw_upper(pixels.data()), 0) << "no menu";
    BattleMenu& menu = port_battle_menu();
    menu.active = 1;
    menu.battle = 2;
    EXPECT_EQ(port_menu_draw_upper(pixels.data()), 0) << "the command menu has no upper panel";
    EXPECT_TRUE(pixels == screen());

    menu.battle = MENU_CO_INFO;
    EXPECT_EQ(port_menu_draw_upper(pixels.data()), 1);

    menu.battle = MENU_RULES;
    menu.rules_row = 4;
    EXPECT_EQ(port_menu_draw_upper(pixels.data()), 1);
    EXPECT_EQ(rec.rules_row, 4);
    EXPECT_EQ(fault(), "");
    rec.rules = -1; // the rules panel's art is missing
    EXPECT_EQ(port_menu_draw_upper(pixels.data()), 1);
    EXPECT_EQ(fault(), "battle rules assets unavailable");
}

TEST_F(BattlePanelTest, FactoryPanelTakesTheBackgroundOnTheRight)
{
    BattleMenu& menu = port_battle_menu();
    menu.active = 1;
    menu.battle = MENU_FACTORY;
    funds_state.gBuildMenuCount = 2;
    funds_state.gBuildMenuEntries[0] = BuildMenuEntry { kit::kFoot, kBuildAffordable };
    funds_state.gBuildMenuEntries[1] = BuildMenuEntry { kit::kTank, kBuildAffordable };
    gMenuCursor->selected_id = 2;
    cursor(5, 4);
    std::vector<uint32_t> pixels = screen();
    EXPECT_EQ(port_menu_draw_upper(pixels.data()), 0) << "row 2 of 2";
    EXPECT_TRUE(pixels == screen());

    gMenuCursor->selected_id = 1;
    rec.background = 0;
    std::vector<uint32_t> background = screen();
    record_background(background.data(), 0);
    EXPECT_EQ(port_menu_draw_upper(pixels.data()), 1);
    EXPECT_EQ(pixels[30 * 256 + 150], background[30 * 256 + 150]) << "the army panel area is covered again";
    EXPECT_EQ(pixels[30 * 256 + 111], 0xFF4141BDu) << "the terrain frame's border (blue 0x5D08) ends at x 111";
    EXPECT_NE(pixels[150 * 256 + 100], background[150 * 256 + 100]) << "the terrain frame stays on the left";
}

struct HudCase {
    const char* name;
    bool selected;
    int forecast;
    int32_t active;
    int32_t kind;
    int meters;
};

const HudCase kHudCases[] = {
    { "NoMenu", false, 1, 0, 0, 1 },
    { "FieldMenu", false, 1, 1, MENU_FIELD, 0 },
    { "CommandMenu", false, 1, 1, 2, 1 },
    { "FactoryMenu", false, 1, 1, MENU_FACTORY, 1 },
    { "AttackConfirmation", false, 1, 1, MENU_ATTACK, 1 },
    { "CoInformation", false, 1, 1, MENU_CO_INFO, 0 },
    { "EndTurn", false, 1, 1, 11, 0 },
    // A selected unit without a forecast: nothing at all, unless the attack confirmation is open.
    { "SelectedWithoutForecast", true, 1, 0, 0, 0 },
    { "SelectedAttackConfirmation", true, 1, 1, MENU_ATTACK, 1 },
    { "SelectedWithoutForecastFlag", true, 0, 0, 0, 1 },
};

class FieldHudTest : public PanelFixture<kest_test::TableTest<HudCase>> { };

KEST_TABLE_TEST(FieldHudTest, PowerMetersByMenuAndSelection)
{
    const HudCase& c = table_row();
    if (c.selected) {
        ASSERT_EQ(port_battle_select(0, 0), 1);
    }
    port_battle_menu().active = c.active;
    port_battle_menu().battle = c.kind;
    std::vector<uint32_t> pixels = screen();
    port_battle_draw_field_hud(pixels.data(), c.forecast);
    EXPECT_EQ(rec.meters, c.meters);
}

KEST_TABLE(Menus, FieldHudTest, kest_test::table_rows(kHudCases), rules_test::CaseName());

TEST_F(BattlePanelTest, SelectedUnitShowsItsCardAndHitPoints)
{
    rec.background = 0;
    kit::BattleBuilder battle = map(false);
    battle.unit(1, kit::kTank, 5, 4).hp(45);
    build(battle);
    cursor(1, 1);
    ASSERT_EQ(port_battle_select(5, 4), 1);
    std::vector<uint32_t> pixels = screen();
    port_battle_draw_top(pixels.data());
    // HP 45 shows as (45 + 9) / 10 = 5; the terrain section is left out, the background shows where it would be.
    std::vector<uint32_t> want = screen();
    record_background(want.data(), 0);
    port_ui_text(want.data(), 8, 8, "HP 5/10", 0xFF141B16);
    for (int32_t y = 0; y < 192; ++y)
        for (int32_t x = 0; x < 112; ++x)
            ASSERT_EQ(pixels[y * 256 + x], want[y * 256 + x]) << x << ", " << y;
    // The tank's card: its movement and vision at (232, 40) and (232, 56).
    EXPECT_EQ(numbers_at(232, 40).size(), 1u);
    EXPECT_EQ(numbers_at(232, 56).size(), 1u);
    EXPECT_EQ(rec.huds.size(), 0u) << "no army panels";
}

// --- Golden frames ---------------------------------------------------------------------------------------------

TEST_F(BattlePanelTest, GoldenUpperScreenWithAUnitSelected)
{
    rec.background = 0;
    rec.paint = true;
    day_glyphs();
    // The tank's factory picture: one 32 x 32 cell from tile 0 at (-16, -16) of the picture's place (168, 87), in the
    // entries of player 1's colour slot 2 (the picture) and army 1 (the palette).
    SavedTable pictures(battle_art.factory_pictures, sizeof(battle_art.factory_pictures));
    tree_.add_lz77("xinfo/pic_a", kit::factory_picture_tiles()).add_raw("battle/pal_b", kit::factory_picture_palette());
    const kit::Bytes entry = kit::factory_picture_entry("pic_a", "pal_b", { { 0x00F0, 0x81F0, 0x0000 } });
    std::memcpy(battle_art.factory_pictures[kit::kTank][1], entry.data(), entry.size());
    std::memcpy(battle_art.factory_pictures[kit::kTank][0], entry.data(), entry.size());
    kit::BattleBuilder battle = map(false);
    battle.unit(1, kit::kTank, 5, 4).hp(45);
    build(battle);
    state().day = 12;
    ASSERT_EQ(port_battle_select(5, 4), 1);
    std::vector<uint32_t> pixels = screen(0);
    port_battle_draw_top(pixels.data());
    EXPECT_EQ(kit::golden_check("battle_view", "panel_selected", pixels.data(), 256, 192), "");
}

TEST_F(BattlePanelTest, GoldenUpperScreenWithTheArmyPanels)
{
    rec.background = 0;
    rec.paint = true;
    day_glyphs();
    picture(kit::kPlain, 1536);
    named_plain();
    state().day = 3;
    cursor(5, 4);
    std::vector<uint32_t> pixels = screen(0);
    port_battle_draw_top(pixels.data());
    EXPECT_EQ(kit::golden_check("battle_view", "panel_armies", pixels.data(), 256, 192), "");
}

} // namespace
} // namespace battle_panel_test
