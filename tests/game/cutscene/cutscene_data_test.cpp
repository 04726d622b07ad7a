/*
 * Checks how battle cutscene data is read from the loaded image and from the battle folder, and
 * how a scene picks its resources. Tests edit the fixture's image or file tree, load the image
 * again if they changed it, set fields of the shared battle scene and then call the reader. Bad
 * input must come back as a harmless value, such as zero, an empty name or -1, while a fault flag,
 * a fault text and stderr lines record what happened. That fault state outlasts the call that
 * raised it, so tests clear it before they expect a fresh report. The later tests cover animation
 * numbers, ground and backdrop choices and shot profiles.
 */
#include "game/cutscene/battle_scene.h"
#include "game/cutscene/cutscene_data.h"
#include "tests/game/cutscene/cutscene_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cutscene_data_test {
namespace {

using kit::CutsceneImageBuilder;

class CutsceneDataTest : public cutscene_test::Fixture<> {
protected:
    // Sets the two unit kinds that a bad-resource report prints after "types", left side first.
    void kinds(uint8_t left, uint8_t right)
    {
        battle_scene_state.Ov002_gBattleScene->sceneSides[0].unitKind = left;
        battle_scene_state.Ov002_gBattleScene->sceneSides[1].unitKind = right;
    }
};

TEST_F(CutsceneDataTest, ReadsOutsideTheImageGiveZerosAndReportTheFirstByteOnce)
{
    // 0x0236BBBF is the last byte inside the image. A 16-bit read there straddles the end: 0xAB
    // comes from the image and the missing high byte counts as 0, which gives 0x00AB.
    image_.u8(0x0236BBBF, 0xAB).u32(CutsceneImageBuilder::kBase, 0x04030201);
    ASSERT_TRUE(load_image(image_));
    kinds(5, 16);
    EXPECT_EQ(rd32(CutsceneImageBuilder::kBase), 0x04030201u);
    EXPECT_EQ(port_cutscene_failed(), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(rd16(0x0236BBBF), 0xABu); // the low byte is in the image, the high byte is not
    EXPECT_EQ(rd32(0x023600E0), 0u); // no second report
    // The report names the first byte that failed, 0236bbc0 with size 1, and not the address
    // 0236bbbf passed to rd16.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Battle bad resource 0236bbc0 size 1 types 5/16\n"
        "Runtime fault: battle resource reference out of range (the game goes on)\n");
    EXPECT_EQ(port_cutscene_failed(), 1u);
    EXPECT_STREQ(port_cutscene_fault_text(), "battle resource reference out of range");

    // With the old fault cleared, the same read that was silent above reports again.
    cutscene_test::clear_fault();
    testing::internal::CaptureStderr();
    EXPECT_EQ(rd32(0x023600E0), 0u); // all four bytes below the image
    // The 41 characters end right after "types", so this check does not depend on the unit kinds.
    EXPECT_EQ(testing::internal::GetCapturedStderr().substr(0, 41), "Battle bad resource 023600e0 size 1 types");
}

TEST_F(CutsceneDataTest, NamesMustLieInTheImageAndEndInANul)
{
    // A name has a four-byte window that must include its NUL. "abcd" fills offsets 0x3B8 to 0x3BB
    // completely, so no terminator is left before "tef" at 0x3BC.
    image_.name(CutsceneImageBuilder::kBase + 0x3B8, "abcd");
    ASSERT_TRUE(load_image(image_));
    EXPECT_STREQ(name_at(CutsceneImageBuilder::kSpriteA), "sa1");
    EXPECT_STREQ(cutscene_table_name(0x3BC), "tef");
    struct Case {
        const char* what;
        uint32_t address;
        bool table;
        const char* err;
    };
    // The first window covers 0236bbbd to 0236bbc0, one byte past the image, and is reported whole
    // with size 4. The other two windows lie inside the image, so they give the filename fault
    // without a bad-resource line. name_at takes a full address, cutscene_table_name an offset.
    const Case cases[] = {
        { "window leaves the image", 0x0236BBBD, false,
            "Battle bad resource 0236bbbd size 4 types 0/0\n"
            "Runtime fault: battle resource reference out of range (the game goes on)\n" },
        { "four characters", CutsceneImageBuilder::kBase + 0x3B8, false,
            "Runtime fault: invalid battle filename (the game goes on)\n" },
        { "four characters in the table", 0x3B8, true, "Runtime fault: invalid battle filename (the game goes on)\n" },
    };
    for (const Case& c : cases) {
        // The last two rows raise the same fault, so the later one would print nothing if the
        // earlier one still stood.
        cutscene_test::clear_fault();
        testing::internal::CaptureStderr();
        const char* name = c.table ? cutscene_table_name(c.address) : name_at(c.address);
        EXPECT_STREQ(name, "") << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.what;
        EXPECT_EQ(port_cutscene_failed(), 1u) << c.what;
    }
}

TEST_F(CutsceneDataTest, LoadFolderChecksNameSizeAndCapacity)
{
    const kit::Bytes tiles(100, 7);
    tree_.add_raw("battle/emp", {})
        .add_raw("battle/big", kit::Bytes(1048577, 1))
        .add_raw("battle/max", kit::Bytes(1048576, 2));
    tree_.add_raw("battle/p65", kit::Bytes(65, 3)).add_lz77("battle/lz", tiles);
    struct Case {
        const char* name;
        size_t capacity;
        int compressed;
        int want;
        size_t size;
    };
    // "big" gets a capacity well above its size, so it is the 1 MiB limit that refuses it. The
    // "lz" rows differ by one byte of capacity around the 100 decoded bytes, which shows that the
    // decoded size counts for compressed files.
    const Case cases[] = {
        { "emp", 2000000, 0, -1, 0 }, // empty file
        { "big", 2000000, 0, -1, 0 }, // one byte above 1 MiB
        { "max", 1048576, 0, 0, 1048576 }, // exactly 1 MiB
        { "p65", 64, 0, -1, 0 }, // raw file above the capacity
        { "p65", 65, 0, 0, 65 }, { "lz", 100, 1, 0, 100 }, { "lz", 99, 1, -1, 0 }, // declared size above the capacity
        { "..", 64, 0, -1, 0 }, { "a/b", 64, 0, -1, 0 }, { "a\\b", 64, 0, -1, 0 }, { "", 64, 0, -1, 0 },
        { "non", 64, 0, -1, 0 }, // no such file
    };
    // As large as the biggest capacity in the table, so no row promises load_folder more room than
    // there is.
    std::vector<uint8_t> buffer(2000000);
    for (const Case& c : cases) {
        cutscene_test::clear_fault();
        size_t size = 0;
        testing::internal::CaptureStderr();
        const int result = load_folder("battle", c.name, buffer.data(), c.capacity, &size, c.compressed);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.want) << c.name << " " << c.capacity;
        if (c.want == 0) {
            EXPECT_EQ(size, c.size) << c.name;
            EXPECT_EQ(err, "") << c.name;
            EXPECT_EQ(port_cutscene_failed(), 0u) << c.name;
        } else {
            // The failure line repeats the name, capacity and compressed flag as they were passed
            // in, even for an empty name.
            EXPECT_EQ(err,
                "Battle asset load failed: " + std::string(c.name) + " (capacity " + std::to_string(c.capacity)
                    + ", compressed " + std::to_string(c.compressed) + ")\n"
                    + "Runtime fault: battle asset missing or invalid (the game goes on)\n")
                << c.name;
            EXPECT_EQ(port_cutscene_failed(), 1u) << c.name;
        }
    }
}

TEST_F(CutsceneDataTest, ResourceLoadFillsTheSetByStyleAndMatchup)
{
    // The kit's sprite descriptors: stand 1, advance 2, halt 3, fire 4 / 5 / 6 by matchup, fall 7.
    for (uint32_t matchup = 0; matchup < 3; ++matchup) {
        // Each matchup starts from an empty set, so a number left by the previous pass cannot
        // satisfy the checks.
        BattleResource set {};
        ASSERT_EQ(resource_load(&set, CutsceneImageBuilder::kSpriteB, 2, 1, matchup), 0);
        EXPECT_NE(set.data, nullptr);
        EXPECT_EQ(set.size, 2048u); // the kit's sprite sheet decodes to 2048 bytes
        EXPECT_EQ(set.script, CutsceneImageBuilder::kScript);
        EXPECT_EQ(set.standAnim, 1u);
        EXPECT_EQ(set.advanceAnim, 2u);
        EXPECT_EQ(set.haltAnim, 3u);
        EXPECT_EQ(set.fallAnim, 7u);
        EXPECT_EQ(set.fireAnim, 4u + matchup);
        resource_free(&set);
        EXPECT_EQ(set.data, nullptr);
    }
    BattleResource plain {};
    ASSERT_EQ(resource_load(&plain, CutsceneImageBuilder::kSpriteA, 0, 0, 0), 0);
    EXPECT_EQ(plain.fireAnim, 0u); // loaded without animations
    resource_free(&plain);
    // An empty name leaves the set empty without a fault.
    BattleResource empty {};
    // A return of 0 therefore does not prove that there is data; code using the set has to look at
    // data as well.
    EXPECT_EQ(resource_load(&empty, CutsceneImageBuilder::kBase + 0x800, 0, 1, 0), 0);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(port_cutscene_failed(), 0u);
}

struct GroundCase {
    const char* name;
    uint8_t kind; // scene unit kind of side 0
    uint8_t terrain;
    uint8_t owner;
    uint32_t ownerStyle;
    uint8_t environment;
    // Palette, backdrop, ground, backdrop palettes and the open flag. The row notes below call the
    // first four P, B, G and Q.
    CutsceneGroundChoice want;
};

// Rows can be checked against each other. HqNoOwner has P 0x260 and G 0x380; Env2Hq lowers them by
// 0x78 and 40 to 0x1E8 and 0x358. HqStyle3 and HqNoOwner pass the same style 3 but differ in the
// result, because the style has no effect while the owner is 0.
const GroundCase kGroundCases[] = {
    // Rows without adjustment (environment 0): Q = B + 12.
    { "Kind2", 5, 2, 0, 0, 0, { 0x0C0, 0x078, 0x2C0, 0x084, 1 } },
    { "Kind3", 5, 3, 0, 0, 0, { 0x0E0, 0x048, 0x2D0, 0x054, 0 } },
    { "HqStyle3", 5, 8, 2, 3, 0, { 0x270, 0x068, 0x390, 0x074, 0 } },
    { "HqNoOwner", 5, 8, 0, 3, 0, { 0x260, 0x068, 0x380, 0x074, 0 } },
    { "OtherKind", 5, 9, 0, 0, 0, { 0x2A0, 0x078, 0x3B0, 0x084, 1 } },
    // Environment 1: P - 8 (0x28 for kind 8), Q = B + 8.
    { "Env1", 5, 4, 0, 0, 1, { 0x0F8, 0x028, 0x2E0, 0x030, 0 } },
    { "Env1Hq", 5, 8, 1, 1, 1, { 0x238, 0x068, 0x380, 0x070, 0 } },
    // Environment 2 on a closed backdrop: G - 8, P - 0x18, B - 16, Q = B + 8.
    { "Env2Closed", 5, 10, 0, 0, 2, { 0x168, 0x058, 0x318, 0x060, 0 } },
    // Environment 3 on an open backdrop: G - 8, P - 0x10, Q = B + 12.
    { "Env3Open", 5, 12, 0, 0, 3, { 0x130, 0x078, 0x2F8, 0x084, 1 } },
    // Kind 8 in environment 2: G - 40, P - 0x78.
    { "Env2Hq", 5, 8, 0, 0, 2, { 0x1E8, 0x058, 0x358, 0x060, 0 } },
    // A sea side: P 0x0A0, G 0x2B0; in environment 2 only by 8 even on kind 8.
    { "Sea", 21, 8, 0, 0, 2, { 0x088, 0x058, 0x2A8, 0x060, 0 } },
    // An air side: open backdrop at B 0x008.
    { "Air", 16, 6, 0, 0, 0, { 0x1E0, 0x008, 0x350, 0x014, 1 } },
};

// Puts the cutscene fixture on top of the table-test base, so each row runs with the battle scene
// in place.
class GroundTest : public cutscene_test::Fixture<kest_test::TableTest<GroundCase>> { };

KEST_TABLE_TEST(GroundTest, ChoosesTheGroundAndBackdropNames)
{
    const GroundCase& c = table_row();
    BattleScene& s = *battle_scene_state.Ov002_gBattleScene;
    s.environment = c.environment;
    s.sceneSides[0].unitKind = c.kind;
    s.sceneSides[0].terrainKind = c.terrain;
    s.sceneSides[0].terrainOwner = c.owner;
    s.sceneSides[1].unitKind = 5;
    const CutsceneGroundChoice got = cutscene_ground_choice(0, c.ownerStyle);
    EXPECT_EQ(got.palette, c.want.palette);
    EXPECT_EQ(got.backdrop, c.want.backdrop);
    EXPECT_EQ(got.ground, c.want.ground);
    EXPECT_EQ(got.backdropPalettes, c.want.backdropPalettes);
    EXPECT_EQ(got.open, c.want.open);
}

KEST_TABLE(Cutscene, GroundTest, kest_test::table_rows(kGroundCases), cutscene_test::CaseName());

TEST_F(CutsceneDataTest, ShotProfileByKindFlashAndWeapon)
{
    const uint32_t record = CutsceneImageBuilder::record(3);
    // secondaryWeapon selects between these two bytes: 0 reads the 3 at offset 73 and gives
    // profile 2, 1 reads the 2 at offset 74 and gives profile 1. The edit takes effect through the
    // load_image call that follows.
    image_.u8(record + 73, 3).u8(record + 74, 2);
    ASSERT_TRUE(load_image(image_));
    BattleSceneSide& side = battle_scene_state.Ov002_gBattleScene->sceneSides[0];
    side.unitKind = 3;
    side.secondaryWeapon = 0;
    EXPECT_EQ(cutscene_shot_profile(0, record), 2u); // flash kind 3
    side.secondaryWeapon = 1;
    EXPECT_EQ(cutscene_shot_profile(0, record), 1u); // flash kind 2
    const uint32_t plain = CutsceneImageBuilder::record(6);
    side.unitKind = 6;
    side.secondaryWeapon = 0;
    EXPECT_EQ(cutscene_shot_profile(0, plain), 3u); // weapon word 0 set
    side.secondaryWeapon = 1;
    EXPECT_EQ(cutscene_shot_profile(0, plain), 0u); // weapon word 1 empty
    // secondaryWeapon is still 1 from the check above, yet both kinds give profile 4 and not the 0
    // that kind 6 gave.
    for (uint8_t kind : { uint8_t { 24 }, uint8_t { 32 } }) {
        side.unitKind = kind;
        EXPECT_EQ(cutscene_shot_profile(0, CutsceneImageBuilder::record(kind)), 4u) << int(kind);
    }
}

} // namespace
} // namespace cutscene_data_test
