// The front end's life cycle and screen state machine, its key, pointer and drawing dispatch, and the title screen
// on the kit's front-end art (tools/fixture_kit/front_art.h).
#include "game/front/front_assets.h"
#include "game/front/front_launch.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/front/front_title.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/runtime/game_records.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/front_art.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace front_shell_test {
namespace {

using front_test::boot;
using front_test::effects;

class FrontShellTest : public front_test::Fixture { };

// --- Start and damaged assets -----------------------------------------------------------------------------------

TEST_F(FrontShellTest, StartOpensTheTitleWithoutTheBootSequence)
{
    open_front();
    EXPECT_EQ(port_front_screen(), FRONT_TITLE);
    EXPECT_EQ(front_state.loaded, 1u);
    EXPECT_EQ(front_state.title_entry_engaged, 0u);
    EXPECT_EQ(boot.begins, 0u);
    EXPECT_EQ(port_front_music(), 66); // the title piece: no title entry runs
    EXPECT_EQ(port_front_title_entry_active(), 0);
    EXPECT_EQ(latch_.flag, 0u);
}

// One damaged asset: the file, what replaces it (an empty vector removes the file), the asset line the diagnostic
// log gets (nullptr: none; the wallpapers and the menu label file write none of their own), and why the line on
// standard error, before the start's fault, says the file cannot be used (the sizes are the files' layouts).
struct DamageCase {
    const char* name;
    const char* path;
    int change; // 0 remove, 1 cut one byte, 2 add one byte, 3 break the LZ77 type byte
    const char* logged;
    const char* why;
};

constexpr const char* kMissing = "no such file";
const DamageCase kDamage[] = {
    { "MenuResourceShort", "pelmar/res_modemenu", 1, "Asset data invalid: pelmar/res_modemenu\n",
        "1115 bytes, 1116 expected" },
    { "MenuResourceLong", "pelmar/res_modemenu", 2, "Asset data invalid: pelmar/res_modemenu\n",
        "1117 bytes, 1116 expected" },
    { "LogoMissing", "quillsen/0c6", 0, "Asset read failed: quillsen/0c6\n", kMissing },
    { "PromptStreamBroken", "quillsen/0cd", 3, "Asset data invalid: quillsen/0cd\n",
        "its LZ77 data at offset 0 does not decode to 8192 bytes" },
    { "WallBaseShort", "pelmar/res_wall_base", 1, nullptr, "6831 bytes, fewer than 6832" },
    { "LabelsMissing", "pelmar/res_modemenu_lang_E", 0, nullptr, kMissing },
    { "LabelsStreamBroken", "pelmar/res_modemenu_lang_E", 3, nullptr,
        "its LZ77 data at offset 0 does not decode to 107264 bytes" },
    { "TitleLayerPaletteLong", "quillsen/0bb", 2, "Asset data invalid: quillsen/0bb\n", "257 bytes, 256 expected" },
    { "SkinIconBankShort", "icon/res_icon4_cg_E", 1, "Asset data invalid: icon/res_icon4_cg_E\n",
        "21503 bytes, 21504 expected" },
    { "DefaultWallpaperMissing", "pelmar/res_wall_default", 0, nullptr, kMissing },
    { "ModeFontMissing", "pelmar/res_modefont", 0, nullptr, kMissing },
    { "ModeFontShort", "pelmar/res_modefont", 1, nullptr, "4147 bytes, fewer than 4148" },
    { "ModeFontStreamBroken", "pelmar/res_modefont", 3, nullptr,
        "its LZ77 data at offset 0 does not decode to 7168 bytes" },
};

class FrontDamage : public FrontShellTest, public kest_test::TableRow<DamageCase> { };

KEST_TABLE_TEST(FrontDamage, ADamagedAssetFailsTheStartWithTheAssetFault)
{
    const DamageCase& c = table_row();
    const std::string path = front_test::rom_root() + "/" + c.path;
    const kit::Bytes good = kit::read_file(path);
    ASSERT_FALSE(good.empty());
    kit::Bytes bad = good;
    if (c.change == 1)
        bad.pop_back();
    else if (c.change == 2)
        bad.push_back(0);
    else if (c.change == 3)
        bad[0] = 0x11;
    if (c.change == 0)
        std::remove(path.c_str());
    else
        ASSERT_TRUE(kit::write_file(path, bad));
    port_front_dual(1);
    const kit::TempDir dir { "front-damage" };
    ASSERT_EQ(port_diagnostic_open((dir / "kest-debug.log").c_str()), 0);
    testing::internal::CaptureStderr();
    const int result = port_front_init();
    const std::string said = testing::internal::GetCapturedStderr();
    port_diagnostic_close();
    ASSERT_TRUE(kit::write_file(path, good));
    EXPECT_EQ(result, -1);
    const std::string log = kit::read_text(dir / "kest-debug.log");
    if (c.logged != nullptr)
        EXPECT_THAT(log, ::testing::HasSubstr(c.logged));
    else
        EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("Asset ")));
    // The absolute path, why, and the variable that names the tree.
    const std::string line = "Could not use the title/menu asset " + path + ": " + c.why
        + ". The extracted ROM tree is the folder KEST_FILES names (KEST_FILES=" + front_test::rom_root() + ").";
    EXPECT_EQ(said, line + "\n");
    EXPECT_THAT(log, ::testing::HasSubstr(line + "\n"));
    ASSERT_EQ(latch_.flag, 1u);
    EXPECT_STREQ(latch_.text, "title/menu asset missing or invalid");
    EXPECT_EQ(front_state.loaded, 0u);
    EXPECT_EQ(port_front_draw(lower_.data()), -1); // nothing is drawn, the clock stands
    EXPECT_EQ(front_state.frame, 0u);
}

KEST_TABLE(Assets, FrontDamage, kest_test::table_rows(kDamage), kest_test::CaseName());

TEST_F(FrontShellTest, AWallpaperBaseOfExactlyTheLeastSizeIsAccepted)
{
    // The kit's base file ends with its palette at 6,800..6,831: exactly the 6,832 bytes asked for.
    EXPECT_EQ(kit::front_wall_base().size(), 6832u);
    open_front();
}

// The boot sequence is optional: one that cannot begin is reported and closed, and the start opens the title.
TEST_F(FrontShellTest, ABootSequenceThatCannotBeginIsSkippedToTheTitle)
{
    boot.begin_fails = 1;
    port_front_intro_enable(1);
    port_front_dual(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_front_init(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Boot sequence skipped: boot failed for the test\n");
    EXPECT_EQ(latch_.flag, 0u);
    EXPECT_EQ(boot.begins, 1u);
    EXPECT_GE(boot.closes, 1u);
    EXPECT_EQ(port_front_intro_active(), 0);
    EXPECT_EQ(front_state.screen, FRONT_TITLE);
    ASSERT_EQ(port_front_draw(lower_.data()), 0);
    EXPECT_NE(lower_[0], 0xFF00FF00u); // the title, not a boot frame
    EXPECT_EQ(port_front_intro_frame(), 0);
}

// The close at shut-down closes the editor's map view, then ends the campaign screen's crossing (its music and its
// draw queue), then closes the boot sequence.
TEST_F(FrontShellTest, CloseEndsTheCampaignCrossingBetweenTheEditorAndTheBootSequence)
{
    static std::vector<std::string> calls;
    calls.clear();
    FrontHooks hooks = front_hooks();
    hooks.port_map_editor_close = [] { calls.push_back("editor"); };
    hooks.port_front_campaign_close = [] { calls.push_back("campaign"); };
    hooks.port_boot_sequence_close = [] { calls.push_back("boot"); };
    front_install_hooks(&hooks);
    port_front_close();
    EXPECT_EQ(calls, (std::vector<std::string> { "editor", "campaign", "boot" }));
}

TEST_F(FrontShellTest, CloseUnloadsAndResumeComesBackOnTheMenuWithTheLatch)
{
    open_front();
    frame(kKeyA); // leaves the title
    ASSERT_EQ(port_front_screen(), FRONT_MAIN_MENU);
    port_front_close();
    EXPECT_EQ(port_front_screen(), FRONT_TITLE);
    EXPECT_EQ(port_front_draw(lower_.data()), -1);
    EXPECT_EQ(port_front_draw_top(upper_.data()), -1);
    EXPECT_EQ(front_state.frame, 0u);

    open_front();
    for (int i = 0; i < 5; ++i)
        frame();
    front_state.opening = 9;
    game_records.data_021599d0[kMainMenuFlipCounter] = 128 + 3; // a sideways flip still running
    port_front_resume();
    EXPECT_EQ(game_records.data_021599d0[kMainMenuFlipCounter], 3u); // stopped; the direction bits stay
    EXPECT_EQ(port_front_screen(), FRONT_MAIN_MENU);
    EXPECT_EQ(front_state.opening, 0u);
    EXPECT_EQ(front_state.wallpaper_origin, 5u);
    EXPECT_EQ(front_state.block_confirm, 1u);
    // A held A after the battle does nothing and keeps the latch; released, the latch opens.
    port_front_input(kKeyA);
    EXPECT_EQ(front_state.block_confirm, 1u);
    port_front_input(kKeyLeft);
    EXPECT_EQ(front_state.block_confirm, 0u);
}

// --- Title entry and the screen transitions ---------------------------------------------------------------------

// A title entry at an age, and what A, Start or a tap does there.
struct EntryCase {
    const char* name;
    uint32_t engaged;
    uint32_t skipped;
    uint32_t age;
    int tap; // 1: a tap at (128, 96) instead of the key
    uint16_t keys;
    uint32_t screen; // the screen after it
    uint32_t block; // block_confirm after it
};

const EntryCase kEntries[] = {
    { "NotEngagedLeavesAtOnce", 0, 0, 0, 0, kKeyA, FRONT_MAIN_MENU, 0 },
    { "StartActsAsA", 0, 0, 0, 0, kKeyStart, FRONT_MAIN_MENU, 0 },
    { "BIsNotA", 0, 0, 0, 0, kKeyB, FRONT_TITLE, 0 },
    { "WatchedRefusedAt149", 1, 0, 149, 0, kKeyA, FRONT_TITLE, 1 },
    { "WatchedOpenAt150", 1, 0, 150, 0, kKeyA, FRONT_MAIN_MENU, 0 },
    { "SkippedRefusedAt24", 1, 1, 24, 0, kKeyA, FRONT_TITLE, 1 },
    { "SkippedOpenAt25", 1, 1, 25, 0, kKeyA, FRONT_MAIN_MENU, 0 },
    { "OpenAt687", 1, 0, 687, 0, kKeyA, FRONT_MAIN_MENU, 0 },
    { "RefusedAgainAt688", 1, 0, 688, 0, kKeyA, FRONT_TITLE, 1 },
    { "TapRefusedAt149", 1, 0, 149, 1, 0, FRONT_TITLE, 0 },
    { "TapOpenAt150", 1, 0, 150, 1, 0, FRONT_MAIN_MENU, 0 },
};

class FrontEntry : public FrontShellTest, public kest_test::TableRow<EntryCase> { };

KEST_TABLE_TEST(FrontEntry, TheTitleRefusesInputOutsideItsWindow)
{
    const EntryCase& c = table_row();
    open_front();
    front_state.title_entry_engaged = c.engaged;
    front_state.title_entry_skipped = c.skipped;
    front_state.title_entry_age = c.age;
    front_state.frame = 30;
    const int32_t launch = c.tap != 0 ? port_front_click(128, 96) : port_front_input(c.keys);
    EXPECT_EQ(launch, LAUNCH_NONE);
    EXPECT_EQ(front_state.screen, c.screen);
    EXPECT_EQ(front_state.block_confirm, c.block);
    if (c.screen == FRONT_MAIN_MENU) {
        EXPECT_EQ(front_state.opening, 1u);
        EXPECT_EQ(front_state.wallpaper_origin, 30u); // the menu wallpaper starts over at the frame left
    }
}

KEST_TABLE(Title, FrontEntry, kest_test::table_rows(kEntries), kest_test::CaseName());

TEST_F(FrontShellTest, TheKeyLatchHoldsUntilABAndStartAreAllReleased)
{
    open_front();
    front_state.block_confirm = 1;
    EXPECT_EQ(port_front_input(kKeyStart), LAUNCH_NONE);
    EXPECT_EQ(front_state.screen, FRONT_TITLE);
    EXPECT_EQ(front_state.block_confirm, 1u);
    EXPECT_EQ(port_front_input(kKeyB | kKeyUp), LAUNCH_NONE);
    EXPECT_EQ(front_state.block_confirm, 1u);
    EXPECT_EQ(port_front_input(0), LAUNCH_NONE);
    EXPECT_EQ(front_state.block_confirm, 0u);
    port_front_input(kKeyStart); // newly pressed now: acts as A
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
}

TEST_F(FrontShellTest, TapsOutsideTheScreenOrDuringTheOpeningDoNothing)
{
    open_front();
    EXPECT_EQ(port_front_click(256, 10), LAUNCH_NONE);
    EXPECT_EQ(port_front_click(10, -1), LAUNCH_NONE);
    EXPECT_EQ(front_state.screen, FRONT_TITLE);
    // Drags and releases never leave the title; a press does.
    EXPECT_EQ(port_front_pointer(PointerEvent { kPointerDrag, 100, 100 }), LAUNCH_NONE);
    EXPECT_EQ(port_front_pointer(PointerEvent { kPointerRelease, 100, 100 }), LAUNCH_NONE);
    EXPECT_EQ(front_state.screen, FRONT_TITLE);
    EXPECT_EQ(port_front_pointer(PointerEvent { kPointerPress, 255, 191 }), LAUNCH_NONE);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(front_state.opening, 1u);
    // While the opening runs the menu takes no keys or taps.
    front_state.launch_pending = LAUNCH_VERSUS;
    EXPECT_EQ(port_front_input(kKeyA), LAUNCH_NONE);
    EXPECT_EQ(port_front_click(100, 100), LAUNCH_NONE);
    EXPECT_EQ(front_state.launch_pending, LAUNCH_VERSUS);
    // Once it is over, the menu hands a pending launch back once.
    front_state.opening = 0;
    EXPECT_EQ(port_front_input(0), LAUNCH_VERSUS);
    EXPECT_EQ(port_front_input(0), LAUNCH_NONE);
}

// The shared hit boxes of the lower screen's touch controls.
struct HitCase {
    int32_t x;
    int32_t y;
    int back;
    int confirm;
};

TEST_F(FrontShellTest, TheTouchControlsShareTheirBoxes)
{
    const HitCase cases[] = {
        { 224, 160, 1, 0 },
        { 255, 191, 1, 0 },
        { 223, 170, 0, 0 },
        { 240, 192, 0, 0 },
        { 224, 159, 0, 1 },
        { 224, 128, 0, 1 },
        { 230, 127, 0, 0 },
        { 256, 140, 0, 0 },
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(front_back_control_hit(c.x, c.y), c.back) << c.x << "," << c.y;
        EXPECT_EQ(front_confirm_control_hit(c.x, c.y), c.confirm) << c.x << "," << c.y;
    }
}

TEST_F(FrontShellTest, OnlyTheOneScreenMapListForbidsTheScreenSwap)
{
    open_front(0);
    EXPECT_EQ(port_front_screen_swap_allowed(), 1);
    front_state.screen = FRONT_MAP_LIST;
    EXPECT_EQ(port_front_screen_swap_allowed(), 0);
    port_front_dual(1);
    EXPECT_EQ(port_front_screen_swap_allowed(), 1);
}

// --- Boot sequence, title-entry clock and attract loop ----------------------------------------------------------

TEST_F(FrontShellTest, TheBootSequenceHandsOverWithItsLeftOverSteps)
{
    boot.runs_on_begin = 3;
    port_front_intro_enable(1);
    open_front();
    EXPECT_EQ(boot.begins, 1u);
    EXPECT_EQ(port_front_intro_active(), 1);
    EXPECT_EQ(port_front_music(), 41); // the boot sequence's own
    port_front_input(kKeyA);
    EXPECT_EQ(boot.inputs, std::vector<uint16_t>({ kKeyA }));
    port_front_click(10, 10);
    EXPECT_EQ(boot.inputs, std::vector<uint16_t>({ kKeyA, 0x8000 }));
    // Five steps in one frame: three run the boot sequence out, two are left for the title entry.
    port_front_intro_steps(5);
    ASSERT_EQ(port_front_draw(lower_.data()), 0);
    EXPECT_EQ(lower_[0], 0xFF00FF00u); // the boot frame is shown this once
    EXPECT_EQ(port_front_intro_frame(), 1);
    ASSERT_EQ(port_front_draw_top(upper_.data()), 0);
    EXPECT_EQ(upper_[0], 0xFF0000FFu);
    EXPECT_EQ(front_state.title_entry_engaged, 1u);
    EXPECT_EQ(front_state.title_entry_age, 2u);
    EXPECT_EQ(front_state.frame, 0u);
    EXPECT_EQ(front_state.block_confirm, 1u);
    EXPECT_EQ(front_state.intro_steps, 1u);
    // The next frame is the title, one step older.
    ASSERT_EQ(port_front_draw(lower_.data()), 0);
    EXPECT_EQ(port_front_intro_frame(), 0);
    EXPECT_EQ(front_state.title_entry_age, 3u);
    EXPECT_EQ(front_state.frame, 1u);
}

TEST_F(FrontShellTest, TheEntrySoundPlaysOnceWhenTheAgePasses86)
{
    open_front();
    front_state.title_entry_engaged = 1;
    front_state.title_entry_age = 85;
    port_front_draw(lower_.data()); // 86
    EXPECT_TRUE(effects.empty());
    port_front_draw(lower_.data()); // 87
    EXPECT_EQ(effects, std::vector<uint32_t>({ 84 }));
    port_front_draw(lower_.data());
    EXPECT_EQ(effects.size(), 1u);
}

TEST_F(FrontShellTest, StandingOnTheTitleRestartsTheBootSequenceAt752)
{
    open_front();
    front_state.title_entry_engaged = 1;
    front_state.title_entry_age = 750;
    front_state.frame = 400;
    boot.runs_on_begin = 10;
    ASSERT_EQ(port_front_draw(lower_.data()), 0); // 751
    EXPECT_EQ(boot.begins, 0u);
    EXPECT_EQ(port_front_music(), -1); // silent above 687
    ASSERT_EQ(port_front_draw(lower_.data()), 0); // 752: the attract loop
    EXPECT_EQ(boot.begins, 1u);
    EXPECT_EQ(front_state.title_entry_engaged, 0u);
    EXPECT_EQ(front_state.title_entry_age, 0u);
    EXPECT_EQ(front_state.frame, 0u);
    EXPECT_EQ(front_state.block_confirm, 1u);
    EXPECT_EQ(lower_[0], 0xFF00FF00u); // its first frame is shown
    EXPECT_EQ(port_front_intro_frame(), 1);
}

TEST_F(FrontShellTest, AnAttractLoopThatCannotBeginStaysOnTheTitle)
{
    open_front();
    front_state.title_entry_engaged = 1;
    front_state.title_entry_age = 751;
    boot.begin_fails = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_front_draw(lower_.data()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Boot sequence skipped: boot failed for the test\n");
    EXPECT_EQ(latch_.flag, 0u);
    EXPECT_EQ(boot.begins, 1u);
    EXPECT_EQ(front_state.title_entry_engaged, 0u);
    EXPECT_EQ(port_front_intro_frame(), 0);
    // No new attempt on the next frames: the title stays.
    ASSERT_EQ(port_front_draw(lower_.data()), 0);
    EXPECT_EQ(boot.begins, 1u);
    EXPECT_NE(lower_[0], 0xFF00FF00u);
}

// A step that fails on the way closes the sequence and the title entry starts with the frame's steps left over.
TEST_F(FrontShellTest, ABootStepThatFailsHandsOverToTheTitle)
{
    boot.runs_on_begin = 10;
    boot.fail_at_step = 3;
    port_front_intro_enable(1);
    open_front();
    port_front_intro_steps(5);
    testing::internal::CaptureStderr();
    ASSERT_EQ(port_front_draw(lower_.data()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Boot sequence skipped: boot failed for the test\n");
    EXPECT_EQ(latch_.flag, 0u);
    EXPECT_EQ(boot.steps, 3u); // no step after the failure
    EXPECT_EQ(port_front_intro_active(), 0);
    EXPECT_EQ(front_state.title_entry_engaged, 1u);
    EXPECT_EQ(front_state.title_entry_age, 3u); // 5 steps, 2 run before the failing one
}

// --- Music ------------------------------------------------------------------------------------------------------

struct MusicCase {
    const char* name;
    uint32_t screen;
    uint32_t engaged;
    uint32_t skipped;
    uint32_t age;
    uint32_t booting;
    int32_t music;
};

const MusicCase kMusic[] = {
    { "TitleIdle", FRONT_TITLE, 0, 0, 0, 0, 66 },
    { "TitleEntry", FRONT_TITLE, 1, 0, 214, 0, 41 },
    { "TitleAfterEntryPiece", FRONT_TITLE, 1, 0, 215, 0, 66 },
    { "TitleSkippedNeverEntryPiece", FRONT_TITLE, 1, 1, 30, 0, 66 },
    { "TitleSilentAbove687", FRONT_TITLE, 1, 1, 688, 0, -1 },
    { "TitleBootMusic", FRONT_TITLE, 0, 0, 0, 1, 41 },
    { "Menu", FRONT_MAIN_MENU, 0, 0, 0, 0, 7 },
    { "Design", FRONT_DESIGN, 0, 0, 0, 0, 52 },
    { "DesignKeepsItsOwnDuringBoot", FRONT_DESIGN, 0, 0, 0, 1, 52 },
    { "Shop", FRONT_SHOP, 0, 0, 0, 0, 12 },
    { "History", FRONT_HISTORY, 0, 0, 0, 0, 7 },
};

class FrontMusic : public FrontShellTest, public kest_test::TableRow<MusicCase> { };

KEST_TABLE_TEST(FrontMusic, EachScreenAsksForItsMusic)
{
    const MusicCase& c = table_row();
    front_state.screen = c.screen;
    front_state.title_entry_engaged = c.engaged;
    front_state.title_entry_skipped = c.skipped;
    front_state.title_entry_age = c.age;
    boot.steps_left = c.booting;
    EXPECT_EQ(port_front_music(), c.music);
}

KEST_TABLE(Screens, FrontMusic, kest_test::table_rows(kMusic), kest_test::CaseName());

// --- Opening animation ------------------------------------------------------------------------------------------

TEST_F(FrontShellTest, TheOpeningAnimationRunsSeventyTwoFramesWithItsSoundAtStep56)
{
    open_front();
    frame(kKeyA);
    ASSERT_EQ(front_state.opening, 2u); // the frame that left the title drew step 1
    uint32_t frames = 1;
    while (front_state.opening != 0 && frames < 100) {
        frame();
        ++frames;
        if (front_state.opening == 56) {
            EXPECT_TRUE(effects.empty()); // before step 56
        }
    }
    EXPECT_EQ(frames, 72u);
    EXPECT_EQ(effects, std::vector<uint32_t>({ 76 }));
    EXPECT_EQ(front_state.intro_scale, 4096);
    EXPECT_EQ(front_state.intro_translate, 0);
}

// --- Goldens ------------------------------------------------------------------------------------------------------

// The title at a title-entry age and frame: both screens of the two-screen layout, or the one-screen lower screen.
struct GoldenCase {
    const char* name;
    int dual;
    uint32_t engaged;
    uint32_t skipped;
    uint32_t age; // the age before the frame's step
    uint32_t frame; // the clock before the frame
};

const GoldenCase kGoldens[] = {
    { "title_idle", 1, 0, 0, 0, 0 },
    { "title_scrolled", 1, 0, 0, 0, 3839 }, // frame 3,840: back layers at 0, front layers at 128
    { "title_entry_fade", 1, 1, 0, 31, 31 }, // age 32: half way in from white, no logo yet
    { "title_entry_silhouettes", 1, 1, 0, 99, 99 }, // age 100: both silhouettes
    { "title_darkening", 1, 1, 0, 719, 719 }, // age 720: eight sixteenths darker
    { "title_single", 0, 0, 0, 0, 0 },
};

class FrontGolden : public FrontShellTest, public kest_test::TableRow<GoldenCase> { };

KEST_TABLE_TEST(FrontGolden, TheTitleLooksAsDrawn)
{
    const GoldenCase& c = table_row();
    open_front(c.dual);
    front_state.title_entry_engaged = c.engaged;
    front_state.title_entry_skipped = c.skipped;
    front_state.title_entry_age = c.age;
    front_state.frame = c.frame;
    ASSERT_EQ(port_front_draw(lower_.data()), 0);
    ASSERT_EQ(port_front_draw_top(upper_.data()), 0);
    EXPECT_EQ(kit::golden_check("front", std::string(c.name) + "_lower", lower_.data(), 256, 192), "");
    if (c.dual != 0) {
        EXPECT_EQ(kit::golden_check("front", std::string(c.name) + "_upper", upper_.data(), 256, 192), "");
    }
}

KEST_TABLE(Title, FrontGolden, kest_test::table_rows(kGoldens), kest_test::CaseName());

// Each screen's mix of its two title layers is held while their columns stay the same: a frame back at the same
// columns looks as it did, one whose front layer has moved does not, and a layer changed and then made again (after
// title_forget_layers) shows on the next frame.
TEST_F(FrontShellTest, TheTitleMixFollowsItsLayers)
{
    open_front(1);
    const auto lower_at = [this](uint32_t frame) {
        front_state.frame = frame - 1;
        EXPECT_EQ(port_front_draw(lower_.data()), 0);
        return lower_;
    };
    const std::vector<uint32_t> first = lower_at(600); // back column 50, front column 100
    EXPECT_NE(lower_at(606), first); // front column 101
    EXPECT_EQ(lower_at(600), first);
    front_art.title_layers[3].palette[22] ^= 0x1F; // colour 11 of the lower front layer (its clouds use 11..14)
    EXPECT_EQ(lower_at(600), first); // its strip is the one made before
    title_forget_layers();
    EXPECT_NE(lower_at(600), first);
}

} // namespace
} // namespace front_shell_test
