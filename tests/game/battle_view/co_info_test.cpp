// The CO information screens: stepping through the CO slots, the rank and experience icons, the skills listed,
// the modifier page's icons, the preview's argument checks, and the lower page drawn through the menu.
#include "battle_menu_fixture.h"
#include "game/battle_view/co_info.h"
#include "game/battle_view/menu_draw.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/obj_cells.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace co_info_test {
namespace {

class CoInfoTest : public menu_fixture::Fixture<> {
protected:
    // Two players; player 1 has its first CO only, player 2 both.
    void two_players_with_cos()
    {
        two_players();
        state().players_ptr[1].co_slot[0] = 3;
        state().players_ptr[2].co_slot[0] = 8;
        state().players_ptr[2].co_slot[1] = 9;
    }
};

struct SelectCase {
    const char* name;
    int32_t from;
    int32_t direction;
    int32_t want;
};

class CoInfoSelectTest : public menu_fixture::Fixture<kest_test::TableTest<SelectCase>> { };

const SelectCase kSelectCases[] = {
    { "forward_wraps_from_3_to_0", 3, 1, 0 },
    { "forward_skips_the_empty_partner", 0, 1, 2 },
    { "backward_wraps_from_0_to_3", 0, -1, 3 },
    { "backward_skips_the_empty_partner", 2, -1, 0 },
    { "any_other_direction_is_backward", 3, 5, 2 },
};

KEST_TABLE_TEST(CoInfoSelectTest, StepsOverEmptySlots)
{
    two_players();
    state().players_ptr[1].co_slot[0] = 3;
    state().players_ptr[2].co_slot[0] = 8;
    state().players_ptr[2].co_slot[1] = 9;
    port_battle_menu().info_co_slot = table_row().from;
    co_info_select(table_row().direction);
    EXPECT_EQ(port_battle_menu().info_co_slot, table_row().want);
    EXPECT_EQ(sounds(), (std::vector<uint32_t> { 0x10002 }));
}

KEST_TABLE(Slots, CoInfoSelectTest, kest_test::table_rows(kSelectCases), kest_test::CaseName());

TEST_F(CoInfoTest, NoCoAnywhereLeavesTheSlotSilently)
{
    two_players();
    port_battle_menu().info_co_slot = 1;
    co_info_select(1);
    EXPECT_EQ(port_battle_menu().info_co_slot, 1);
    EXPECT_EQ(sounds(), std::vector<uint32_t> {});
}

TEST_F(CoInfoTest, OnlyCoShownStepsBackToItselfWithTheSound)
{
    two_players();
    state().players_ptr[1].co_slot[0] = 3;
    co_info_select(1);
    EXPECT_EQ(port_battle_menu().info_co_slot, 0);
    EXPECT_EQ(sounds(), (std::vector<uint32_t> { 0x10002 }));
}

std::vector<std::vector<int32_t>> flat(const std::vector<CoInfoIcon>& icons)
{
    std::vector<std::vector<int32_t>> out;
    for (const CoInfoIcon& item : icons)
        out.push_back({ item.icon, item.x, item.y });
    return out;
}

TEST(CoInfoIconsTest, RankAndExperience)
{
    // 12,345 points: rank 12 (digits '1', '2' as icons 92 + 49, 92 + 50 from x 88) and 345 (icons 102 + 51..53 from
    // x 72).
    EXPECT_EQ(flat(co_info_rank_icons(12345)),
        (std::vector<std::vector<int32_t>> { { 139, 56, 16 }, { 141, 88, 16 }, { 142, 96, 16 }, { 160, 64, 32 },
            { 153, 72, 32 }, { 154, 80, 32 }, { 155, 88, 32 }, { 161, 96, 32 } }));
    // Rank 100 is one icon; 100,000 points keep 0 in the rank (one digit from x 88).
    EXPECT_EQ(flat(co_info_rank_icons(100000)),
        (std::vector<std::vector<int32_t>> {
            { 139, 56, 16 }, { 213, 88, 16 }, { 160, 64, 32 }, { 150, 88, 32 }, { 161, 96, 32 } }));
    // Rank 7: one digit at x 96; 7,040 points show 40 from x 80.
    EXPECT_EQ(flat(co_info_rank_icons(7040)),
        (std::vector<std::vector<int32_t>> {
            { 139, 56, 16 }, { 147, 96, 16 }, { 160, 64, 32 }, { 154, 80, 32 }, { 150, 88, 32 }, { 161, 96, 32 } }));
}

TEST(CoInfoIconsTest, FirepowerSteps)
{
    struct Case {
        int32_t firepower;
        int32_t icon;
    };
    // Step (F + 4) / 5 for F >= 0, -((4 - F) / 5) below; 245 + step, the step limited to -20..20.
    const Case cases[]
        = { { 0, 245 }, { 1, 246 }, { 12, 248 }, { -3, 244 }, { -5, 244 }, { -6, 243 }, { 130, 265 }, { -130, 225 } };
    for (const Case& c : cases)
        EXPECT_EQ(co_info_firepower_icon(c.firepower), c.icon) << c.firepower;
}

TEST(CoInfoIconsTest, RangeHidesMovementAndLargeValuesHaveNoNumber)
{
    EXPECT_EQ(flat(co_info_bonus_icons(0, 4, 48, 24)), (std::vector<std::vector<int32_t>> { { 174, 72, 72 } }));
    EXPECT_EQ(flat(co_info_bonus_icons(2, 1, 0, 0)),
        (std::vector<std::vector<int32_t>> { { 175, 24, 48 }, { 179, 32, 48 } }));
    EXPECT_EQ(flat(co_info_bonus_icons(-1, 0, 0, 0)),
        (std::vector<std::vector<int32_t>> { { 175, 24, 48 }, { 175, 32, 48 } }));
    EXPECT_EQ(flat(co_info_bonus_icons(0, -2, 0, 0)),
        (std::vector<std::vector<int32_t>> { { 174, 24, 48 }, { 174, 32, 48 } }));
    EXPECT_EQ(flat(co_info_bonus_icons(0, 0, 0, 0)), std::vector<std::vector<int32_t>> {});
}

// The modifier page of a preview: the CO's class records without a power, plus what its skills add.
struct PreviewModifierCase {
    const char* name;
    uint32_t co;
    uint8_t type;
    uint8_t skills[4];
    int32_t firepower;
    int32_t range;
    int32_t move;
};

// The kit's rows: tank (category 1, direct), foot (category 0, direct), artillery (category 1, indirect), the
// ground carrier at type 5 (category 2, no attack), special (category 6).
constexpr uint8_t kGroundCarrier = 5;
// CO 3's records (set below); the kit's bonus CO moves category 1 by 2 and the direct class by 1.
const PreviewModifierCase kPreviewModifierCases[] = {
    // Category record 12 / range 1 plus direct-class record 3 / range 0.
    { "category_and_combat_class_records_add_up", 3, kit::kTank, { 0, 0, 0, 0 }, 15, 1, 0 },
    { "movement_of_both_records", kit::kBonusCo, kit::kTank, { 0, 0, 0, 0 }, 0, 0, 3 },
    // Skill 8 twice counts once (+5), skill 9 +8, direct skill 33 +8: 15 + 21.
    { "skills_add_firepower_once_each", 3, kit::kTank, { 8, 8, 9, 33 }, 36, 1, 0 },
    // Indirect skills add nothing to a direct unit.
    { "indirect_skills_skip_a_direct_unit", 3, kit::kTank, { 34, 35, 0, 0 }, 15, 1, 0 },
    // Category 0: only its own record (-4), never the direct class's.
    { "category_0_takes_no_combat_class_record", 3, kit::kFoot, { 32, 0, 0, 0 }, 1, 0, 0 },
    // Category record 12 / 1, indirect-class record 10 / 0, skills 34 (+5) and 35 (+8).
    { "indirect_skills", 3, kit::kArtillery, { 34, 35, 0, 0 }, 35, 1, 0 },
    // No attack: skill 36 adds one move.
    { "transport_skill_adds_a_move", 3, kGroundCarrier, { 36, 0, 0, 0 }, 0, 0, 1 },
    // Category 6 shows nothing whatever its record and the skills say.
    { "category_6_shows_nothing", 3, kit::kSpecial, { 8, 9, 0, 0 }, 0, 0, 0 },
};

class CoInfoPreviewModifierTest : public menu_fixture::Fixture<kest_test::TableTest<PreviewModifierCase>> { };

KEST_TABLE_TEST(CoInfoPreviewModifierTest, RecordsAndSkills)
{
    two_players();
    kit::CombatData data;
    data.class_record(3, 0, 0, -4, 0, 0)
        .class_record(3, 0, 1, 12, 0, 1)
        .class_record(3, 0, 6, 30, 0, 2)
        .class_record(3, 0, 7, 3, 0, 0)
        .class_record(3, 0, 8, 10, 0, 0)
        .class_record(3, 1, 1, 50, 0, 3); // a power's records are not shown
    ASSERT_TRUE(data.bind());
    const PreviewModifierCase& c = table_row();
    const CoInfoModifiers got = co_info_preview_modifiers(c.co, c.skills, c.type);
    EXPECT_EQ(got.firepower, c.firepower);
    EXPECT_EQ(got.range, c.range);
    EXPECT_EQ(got.move, c.move);
}

KEST_TABLE(Preview, CoInfoPreviewModifierTest, kest_test::table_rows(kPreviewModifierCases), kest_test::CaseName());

TEST_F(CoInfoTest, AtMostFourSkillsAreListed)
{
    two_players_with_cos();
    for (uint32_t skill : { 3u, 5u, 7u, 9u, 11u })
        state().players_ptr[2].skills[0][(skill - 1) / 32] |= 1u << ((skill - 1) % 32);
    EXPECT_EQ(co_info_listed_skills(2), (std::vector<uint32_t> { 3, 5, 7, 9 }));
    EXPECT_EQ(co_info_listed_skills(3), std::vector<uint32_t> {}) << "the partner's own set is empty";
}

TEST_F(CoInfoTest, PlayerOneListsNoSkillsWhileSkillsAreDisabled)
{
    two_players_with_cos();
    state().players_ptr[1].skills[0][0] = 0xFF; // skills stay locked: no progress flag is set
    EXPECT_EQ(co_info_listed_skills(0), std::vector<uint32_t> {});
}

TEST_F(CoInfoTest, PreviewRefusesASlotBeyondItsPlayers)
{
    two_players_with_cos();
    std::vector<uint32_t> screen(256 * 192, 0);
    const uint8_t pairs[4] = { 3, 0, 8, 9 };
    const uint8_t armies[2] = { 1, 2 };
    EXPECT_EQ(port_menu_co_preview_draw(screen.data(), 0, 3, 0, 4, 2, pairs, armies), -1);
    EXPECT_EQ(port_menu_co_preview_draw(screen.data(), 0, 28, 0, 0, 2, pairs, armies), -1);
    EXPECT_EQ(port_menu_co_preview_draw(screen.data(), 0, 3, 0, 0, 5, pairs, armies), -1);
    port_battle_menu().info_page = 1;
    port_battle_menu().info_co_slot = 2;
    EXPECT_EQ(port_menu_co_preview_draw(screen.data(), 0, 3, 7, 3, 2, pairs, armies), 0);
    EXPECT_EQ(port_battle_menu().info_page, 1) << "the menu's page comes back";
    EXPECT_EQ(port_battle_menu().info_co_slot, 2);
}

TEST_F(CoInfoTest, PreviewStepsThroughEverySlot)
{
    two_players();
    std::vector<uint32_t> screen(256 * 192, 0);
    const uint8_t pairs[4] = { 3, 0, 8, 0 };
    const uint8_t armies[2] = { 1, 2 };
    EXPECT_EQ(port_menu_co_preview_draw(screen.data(), 1, 3, 0, 1, 2, pairs, armies), 0);
}

// The modifier page of a preview takes a unit's icon from the icon index table: 27 u16 entries per army, each an
// icon of four 8 x 8 tiles in the unit icon art.
TEST_F(CoInfoTest, PreviewModifierPageTakesTheIconOfTheArmysEntry)
{
    two_players();
    const std::vector<uint8_t> keptIndex(std::begin(data_ov000_022f5d88), std::end(data_ov000_022f5d88));
    const std::vector<uint8_t> keptArt(std::begin(data_021406f8), std::end(data_021406f8));
    const std::vector<uint8_t> keptRows(std::begin(co_info_unit_rows), std::end(co_info_unit_rows));
    const uint8_t keptColour[2] = { gArmyPalettes[2], gArmyPalettes[3] };
    // Army 1, the tank: icon 60 (tiles 240..243, all colour 1); every other entry is icon 0 (tiles 0..3, empty).
    constexpr uint32_t kArmy = 1;
    constexpr uint32_t kIcon = 60;
    std::memset(data_ov000_022f5d88, 0, sizeof(data_ov000_022f5d88));
    byte_cursor::store_u16le(data_ov000_022f5d88 + 2 * ((kArmy - 1) * kUnitTypeCount + kit::kTank), kIcon);
    std::memset(data_021406f8, 0, 4 * 32);
    std::memset(data_021406f8 + kIcon * 4 * 32, 0x11, 4 * 32);
    // The first modifier cell (column 0, row 0): its icon at (0 + 8, 0 + 40).
    std::memset(co_info_unit_rows, 0, sizeof(co_info_unit_rows));
    co_info_unit_rows[0] = kit::kTank;
    byte_cursor::store_u16le(gArmyPalettes + 2 * 1, 0x001F); // army 1's colour 1: pure red
    std::vector<uint32_t> screen(256 * 192, 0xFF000000);
    const uint8_t pairs[2] = { 3, 0 };
    const uint8_t armies[1] = { kArmy };
    const int result = port_menu_co_preview_draw(screen.data(), 0, 3, 3, 0, 1, pairs, armies);
    std::copy(keptIndex.begin(), keptIndex.end(), data_ov000_022f5d88); // the loaded data stays for the other tests
    std::copy(keptArt.begin(), keptArt.end(), data_021406f8);
    std::copy(keptRows.begin(), keptRows.end(), co_info_unit_rows);
    gArmyPalettes[2] = keptColour[0];
    gArmyPalettes[3] = keptColour[1];
    ASSERT_EQ(result, 0);
    for (int32_t y = 40; y < 56; ++y)
        for (int32_t x = 8; x < 24; ++x)
            ASSERT_EQ(screen[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)], 0xFFFF0000u)
                << "x " << x << " y " << y;
}

TEST_F(CoInfoTest, LowerPageIsDrawnThroughTheMenu)
{
    two_players_with_cos();
    port_menu_open_battle();
    tap(kKeyA); // CO
    ASSERT_EQ(menu().battle, MENU_CO_INFO);
    std::vector<uint32_t> screen(256 * 192, 0xFF000000);
    EXPECT_EQ(co_info_lower(screen.data()), 0);
    EXPECT_NE(screen, std::vector<uint32_t>(256 * 192, 0xFF000000));
    std::vector<uint32_t> upper(256 * 192, 0xFF000000);
    EXPECT_EQ(co_info_upper(upper.data()), 1);
    EXPECT_NE(upper, std::vector<uint32_t>(256 * 192, 0xFF000000));
}

// The face art of CO 3 replaced for one test: one face cell, the face tiles of both picture variants all colour 1,
// and colour 1 of every palette variant of its mood palettes; the loaded art comes back for the other tests.
class FaceArt {
public:
    explicit FaceArt(const kit::ObjCell& cell)
    {
        std::memcpy(keptOam_, co_info_face_oam, sizeof(keptOam_));
        std::memset(co_info_face_oam, 0, sizeof(co_info_face_oam));
        const kit::Bytes description = kit::obj_cells({ cell });
        std::copy(description.begin(), description.end(), co_info_face_oam);
        std::memset(faces(), 0x11, kFaceBytes);
        for (uint32_t variant = 0; variant < 8; ++variant)
            byte_cursor::store_u16le(moods() + 32 * variant + 2, kRed555);
    }
    ~FaceArt()
    {
        std::memcpy(co_info_face_oam, keptOam_, sizeof(keptOam_));
        std::copy(keptFaces_.begin(), keptFaces_.end(), faces());
        std::copy(keptMoods_.begin(), keptMoods_.end(), moods());
    }
    FaceArt(const FaceArt&) = delete;
    FaceArt& operator=(const FaceArt&) = delete;

    static constexpr uint16_t kRed555 = 0x001F;
    static constexpr uint32_t kRed = 0xFFFF0000u;

private:
    static constexpr uint32_t kCo = 3;
    static constexpr uint32_t kFaceBytes = 2 * 384;
    static constexpr uint32_t kMoodBytes = 8 * 32;
    static uint8_t* faces() { return co_info_faces + kCo * kFaceBytes; }
    static uint8_t* moods() { return port_co_mood_palettes + kCo * kMoodBytes; }

    uint8_t keptOam_[sizeof(co_info_face_oam)];
    std::vector<uint8_t> keptFaces_ { faces(), faces() + kFaceBytes };
    std::vector<uint8_t> keptMoods_ { moods(), moods() + kMoodBytes };
};

// The lower page of a preview of CO 3 for one player with one CO, on a black screen.
int draw_face_page(std::vector<uint32_t>& screen)
{
    screen.assign(256 * 192, 0xFF000000);
    const uint8_t pairs[2] = { 3, 0 };
    const uint8_t armies[1] = { 1 };
    return port_menu_co_preview_draw(screen.data(), 0, 3, 0, 0, 1, pairs, armies);
}

TEST_F(CoInfoTest, TabCursorGoesOverTheFace)
{
    two_players();
    ASSERT_EQ(popup_load(), 1);
    std::vector<uint32_t> screen;
    {
        // One 32 x 32 face cell at x 156, y -4: mirrored it covers columns 20..51 and rows 4..35, under slot 0's
        // cursor.
        const FaceArt art({ -4, 0, 156, 0, 2, 0 });
        ASSERT_EQ(draw_face_page(screen), 0);
    }
    // The cursor's first cell alone: each of its pixels is on the page.
    std::vector<uint32_t> alone(256 * 192, 0x12345678);
    popup_control_cell(alone.data(), 8, 20, 4);
    uint32_t drawn = 0;
    for (uint32_t index = 0; index < alone.size(); ++index) {
        if (alone[index] == 0x12345678)
            continue;
        ++drawn;
        EXPECT_EQ(screen[index], alone[index]) << "x " << index % 256 << " y " << index / 256;
    }
    EXPECT_GT(drawn, 0u);
}

TEST_F(CoInfoTest, AFaceCellLeftOfTheAnchorIsDrawnRightOfItsMirror)
{
    two_players();
    ASSERT_EQ(popup_load(), 1);
    std::vector<uint32_t> screen;
    {
        // One 16 x 16 face cell at x -8 (stored 504 in its nine bits), y 0: mirrored from 208 it covers columns
        // 208 + 8 - 16 = 200 .. 215, rows 8..23, all in colour 1 of the mood palette (red).
        const FaceArt art({ 0, 0, -8, 0, 1, 0 });
        ASSERT_EQ(draw_face_page(screen), 0);
    }
    for (int32_t y = 8; y < 24; ++y)
        for (int32_t x = 200; x < 216; ++x)
            ASSERT_EQ(screen[static_cast<size_t>(y) * 256 + x], FaceArt::kRed) << "x " << x << " y " << y;
}

TEST_F(CoInfoTest, DamagedLowerLayerLeavesThePageUndrawn)
{
    two_players_with_cos();
    battle_menu_open(MENU_CO_INFO);
    const uint8_t kept[2] = { co_info_lower_map[0], co_info_lower_map[1] };
    co_info_lower_map[0] = 0xFF; // tile 1023 of a 128-tile set
    co_info_lower_map[1] = 0x03;
    std::vector<uint32_t> screen(256 * 192, 0xFF000000);
    const int result = co_info_lower(screen.data());
    co_info_lower_map[0] = kept[0]; // the loaded data stays for the other tests
    co_info_lower_map[1] = kept[1];
    EXPECT_EQ(result, -1);
    EXPECT_EQ(screen, std::vector<uint32_t>(256 * 192, 0xFF000000));
}

} // namespace
} // namespace co_info_test
