// The dialogue window's pictures: the frame from its tile map with flips, an out-of-range tile and the skin loaded
// on first use; the portrait read once per code, the alternate palette, invalid codes, a missing or bad file that
// leaves the cache whole, the mirrored right side; the cursor's frames; and the campaign's event window drawn with
// them (goldens of a long text that pages, with the portrait on either side).
#include "game/battle_view/ui_text.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_text.h"
#include "game/front/front_assets.h"
#include "game/front/front_dialogue.h"
#include "game/front/front_skin.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/data/native_ui.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tools/fixture_kit/dialogue_art.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace front_dialogue_test {
namespace {

constexpr uint32_t kBackdrop = 0xFF306030u;
// The kit's interface palette widened by c x 255 / 31: entry 0 (0, 0, 0); 1 (3, 4, 10) -> (24, 32, 82);
// 2 (29, 29, 24) -> (238, 238, 197); 3 (26, 27, 22) -> (213, 222, 180).
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kOutline = 0xFF182052u;
constexpr uint32_t kFillOdd = 0xFFEEEEC5u;
// The kit portrait's backdrop: normal (20, 24, 30) -> (164, 197, 246), alternate (20, 29, 20) -> (164, 238, 164).
constexpr uint32_t kFaceBackdrop = 0xFFA4C5F6u;
constexpr uint32_t kCloneBackdrop = 0xFFA4EEA4u;
// Mouth (24, 4, 6) -> (197, 32, 49) and skin (30, 24, 19) -> (246, 197, 156).
constexpr uint32_t kMouth = 0xFFC52031u;
constexpr uint32_t kSkin = 0xFFF6C59Cu;

class DialogueTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        front_test::Fixture::SetUp();
        open_front();
        std::fill(lower_.begin(), lower_.end(), kBackdrop);
    }
    uint32_t at(int32_t x, int32_t y) const { return lower_[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)]; }
};

struct FramePixel {
    int32_t x;
    int32_t y;
    uint32_t colour;
};

TEST_F(DialogueTest, TheFrameIsDrawnFromItsMapWithFlipsAndAnUnknownTileAsColourZero)
{
    // One entry (row 2, column 10) names tile 1023, past the skin's 54 frame tiles.
    uint8_t saved[sizeof(campaign_dialogue_frame)];
    std::memcpy(saved, campaign_dialogue_frame, sizeof(saved));
    campaign_dialogue_frame[2 * (2 * 32 + 10)] = 0xFF;
    campaign_dialogue_frame[2 * (2 * 32 + 10) + 1] = 0x03;
    EXPECT_EQ(port_front_draw_dialogue_frame(lower_.data(), 144), 0);
    std::memcpy(campaign_dialogue_frame, saved, sizeof(saved));
    const FramePixel pixels[] = {
        { 0, 143, kBackdrop }, // above the window
        { 0, 144, kOutline }, // tile 1: outline top and left
        { 2, 146, kFillOdd },
        { 100, 160, kFillOdd }, // tile 5
        { 255, 160, kOutline }, // tile 4 mirrored: its left outline on the right
        { 248, 160, kFillOdd },
        { 100, 191, kOutline }, // tile 2 upside down: its top outline at the bottom
        { 100, 186, kFillOdd },
        { 80, 160, kBlack }, // the unknown tile
        { 87, 167, kBlack },
        { 88, 167, kFillOdd },
    };
    for (const FramePixel& p : pixels)
        EXPECT_EQ(at(p.x, p.y), p.colour) << "(" << p.x << ", " << p.y << ")";
}

TEST_F(DialogueTest, TheFrameLoadsTheSkinFirstAndFailsWithoutIt)
{
    port_front_skin_reset();
    EXPECT_EQ(port_front_draw_dialogue_frame(lower_.data(), 0), 0);
    EXPECT_NE(front_skin.map_wall.tile_bytes, 0u);
    EXPECT_EQ(at(0, 0), kOutline);
    EXPECT_EQ(at(0, 48), kBackdrop);
    // A window low enough to pass the screen's bottom is cut there.
    EXPECT_EQ(port_front_draw_dialogue_frame(lower_.data(), 170), 0);
    EXPECT_EQ(at(100, 191), kFillOdd);

    kit::TempDir empty { "dialogue-no-skin" };
    kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
    port_front_skin_reset();
    std::fill(lower_.begin(), lower_.end(), kBackdrop);
    EXPECT_EQ(port_front_draw_dialogue_frame(lower_.data(), 144), -1);
    EXPECT_EQ(at(0, 144), kBackdrop);
}

// Portraits from a tree of their own, so that files can be changed and removed.
class DialoguePortraitTest : public DialogueTest {
protected:
    void SetUp() override
    {
        DialogueTest::SetUp();
        // Set after the front end opened on the kit's whole tree.
        files_ = std::make_unique<kit::ScopedEnv>("KEST_FILES", dir_.path().c_str());
        tree_.add_lz77(face_path(), kit::DialogueArt::face(5, 2));
    }
    void TearDown() override
    {
        files_.reset();
        DialogueTest::TearDown();
    }
    static std::string face_path() { return "syogun/" + kit::DialogueArt::face_name(5, 2); }
    int draw(uint32_t code, int32_t right = 0)
    {
        std::fill(lower_.begin(), lower_.end(), kBackdrop);
        return port_front_draw_dialogue_portrait(lower_.data(), code, 144, right);
    }
    // The portrait's left edge is 20 pixels left of the anchor (x 24): column 4; the mouth's middle row is 31 rows
    // below the top.
    uint32_t corner() const { return at(4, 144); }
    uint32_t mouth() const { return at(4 + 24, 144 + 31); }

    kit::TempDir dir_ { "dialogue-faces" };
    kit::RomTree tree_ { dir_.path() };
    std::unique_ptr<kit::ScopedEnv> files_;
};

TEST_F(DialoguePortraitTest, APortraitIsReadOncePerCode)
{
    // 0x0205: character 5, expression 2 (open mouth), file entry 3 x 5 + 2 = 17.
    EXPECT_EQ(draw(0x0205), 0);
    EXPECT_EQ(dialogue_face_cache.loaded, 0x0205u);
    EXPECT_EQ(corner(), kFaceBackdrop);
    EXPECT_EQ(mouth(), kMouth);
    // The same file now holds a level mouth: the same code is drawn from the cache.
    tree_.add_lz77(face_path(), kit::DialogueArt::face(5, 0));
    EXPECT_EQ(draw(0x0205), 0);
    EXPECT_EQ(mouth(), kMouth);
    // 0x0285 is another code: the file is read again, in the alternate palette.
    EXPECT_EQ(draw(0x0285), 0);
    EXPECT_EQ(dialogue_face_cache.loaded, 0x0285u);
    EXPECT_EQ(corner(), kCloneBackdrop);
    EXPECT_EQ(mouth(), kSkin);
}

TEST_F(DialoguePortraitTest, InvalidCodesAndBadFilesLeaveTheCacheWhole)
{
    ASSERT_EQ(draw(0x0205), 0);
    std::vector<uint8_t> face(dialogue_face_cache.pixels, dialogue_face_cache.pixels + kDialogueFaceBytes);
    struct Case {
        uint32_t code;
        int result;
    };
    // No character: nothing drawn; expression 3 or character 33: invalid; character 6 has no file.
    for (const Case& c : { Case { 0x0200, 0 }, Case { 0x0305, -1 }, Case { 33, -1 }, Case { 0x0006, -1 } }) {
        EXPECT_EQ(draw(c.code), c.result) << std::hex << c.code;
        EXPECT_EQ(corner(), kBackdrop) << std::hex << c.code;
    }
    // A file that decodes to 1,000 bytes: refused, and the cached portrait is not overwritten.
    tree_.add_lz77(face_path(), std::vector<uint8_t>(1000, 0x77));
    EXPECT_EQ(draw(0x0005 | 0x0200 | 0x80), -1);
    EXPECT_EQ(dialogue_face_cache.loaded, 0x0205u);
    EXPECT_EQ(std::vector<uint8_t>(dialogue_face_cache.pixels, dialogue_face_cache.pixels + kDialogueFaceBytes), face);
    std::filesystem::remove(dir_.path() + "/" + face_path());
    EXPECT_EQ(draw(0x0205), 0);
    EXPECT_EQ(mouth(), kMouth);
}

TEST_F(DialoguePortraitTest, TheRightSideIsMirroredAboutColumn232)
{
    ASSERT_EQ(draw(0x0205, 1), 0);
    // Source column j lands on 232 - 1 + 20 - j: 251 for j = 0, 204 for j = 47.
    EXPECT_EQ(at(251, 144), kFaceBackdrop);
    EXPECT_EQ(at(252, 144), kBackdrop);
    EXPECT_EQ(at(204, 191), kFaceBackdrop);
    EXPECT_EQ(at(203, 191), kBackdrop);
    EXPECT_EQ(at(251 - 24, 144 + 31), kMouth);
    EXPECT_EQ(at(4, 144), kBackdrop);
}

TEST_F(DialogueTest, TheCursorHasThreeFramesEachARowLower)
{
    for (uint32_t frame = 0; frame < 4; ++frame) {
        std::fill(lower_.begin(), lower_.end(), kBackdrop);
        port_front_draw_dialogue_cursor(lower_.data(), 100, 100, frame);
        // The arrow's left column holds only the outline of its top row, row 1 + frame of the tile; frame 3 does
        // not exist.
        for (int32_t row = 100; row < 108; ++row)
            EXPECT_EQ(at(100, row), frame < 3 && row == 101 + static_cast<int32_t>(frame) ? kOutline : kBackdrop)
                << "frame " << frame << " row " << row;
    }
}

// ---- The campaign's event window, drawn with the real pictures
// -------------------------------------------------------

std::vector<uint32_t> cursorFrames;

void record_cursor(uint32_t* pixels, int32_t x, int32_t y, uint32_t frame)
{
    cursorFrames.push_back(frame);
    port_front_draw_dialogue_cursor(pixels, x, y, frame);
}

void no_sound(uint32_t) { }

class EventWindowTest : public DialogueTest {
protected:
    void SetUp() override
    {
        DialogueTest::SetUp();
        cursorFrames.clear();
        CampaignHooks hooks = campaign_neutral_hooks();
        hooks.port_ui_text = port_ui_text;
        hooks.port_unit_audio_effect = no_sound;
        hooks.port_front_draw_dialogue_frame = port_front_draw_dialogue_frame;
        hooks.port_front_draw_dialogue_portrait = port_front_draw_dialogue_portrait;
        hooks.port_front_draw_dialogue_cursor = record_cursor;
        campaign_install_hooks(&hooks);
        ASSERT_NE(Text_Get(kit::DialogueArt::kLongText), nullptr);
    }
    void TearDown() override
    {
        port_front_event_close();
        campaign_install_hooks(nullptr);
        DialogueTest::TearDown();
    }
};

TEST_F(EventWindowTest, ALongTextPagesWithThePortraitOnEitherSide)
{
    // Army 2 at the bottom: the portrait on the left, the text from x 56; A reveals the first page with its cursor.
    port_front_event_context(1, 2);
    port_front_event_text(0x0205, kit::DialogueArt::kLongText);
    ASSERT_GE(port_campaign_text().page_count, 3u);
    EXPECT_EQ(port_front_event_input(1), 0);
    EXPECT_EQ(port_front_event_draw(lower_.data()), 0);
    EXPECT_EQ(cursorFrames.size(), 1u);
    EXPECT_EQ(kit::golden_check("front", "dialogue_bottom_first_page", lower_.data(), 256, 192), "");

    // Army 5 at the top: the portrait mirrored on the right, the text from x 8; the second page half typed, no
    // cursor yet.
    port_front_event_close();
    port_front_event_context(0, 5);
    port_front_event_text(0x0083, kit::DialogueArt::kLongText);
    EXPECT_EQ(port_front_event_input(1), 0);
    EXPECT_EQ(port_front_event_input(1), 0);
    EXPECT_EQ(port_campaign_text().page, 1u);
    for (int frame = 0; frame < 40; ++frame)
        EXPECT_EQ(port_front_event_input(0), 0);
    std::fill(lower_.begin(), lower_.end(), kBackdrop);
    cursorFrames.clear();
    EXPECT_EQ(port_front_event_draw(lower_.data()), 0);
    EXPECT_TRUE(cursorFrames.empty());
    EXPECT_EQ(kit::golden_check("front", "dialogue_top_paging", lower_.data(), 256, 192), "");
}

TEST_F(EventWindowTest, TheCursorBouncesInA46FrameCycle)
{
    port_front_event_context(1, 2);
    port_front_event_text(0x0205, kit::DialogueArt::kShortText);
    // Ages from 460 (10 x 46, past the page's last reveal time): phases 0, 11, 12, 17, 18, 39, 40, 45, 46.
    for (uint32_t phase : { 0u, 11u, 12u, 17u, 18u, 39u, 40u, 45u, 46u }) {
        campaign_text_age(460 + phase);
        ASSERT_EQ(port_front_event_draw(lower_.data()), 0);
    }
    EXPECT_EQ(cursorFrames, (std::vector<uint32_t> { 0, 0, 1, 1, 2, 2, 1, 1, 0 }));
}

TEST_F(EventWindowTest, AnUnreadablePortraitFailsTheWindow)
{
    kit::TempDir empty { "dialogue-no-faces" };
    kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
    port_front_event_context(1, 2);
    port_front_event_text(0x0009, kit::DialogueArt::kShortText);
    EXPECT_EQ(port_front_event_draw(lower_.data()), -1);
}

} // namespace
} // namespace front_dialogue_test
