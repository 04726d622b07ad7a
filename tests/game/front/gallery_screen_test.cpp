// The Gallery: page changes with their fade and the load at its darkest frame, the page number's digits, the
// locked rank pages, pan mode by keys and by the pointer, pictures that cannot be read, and goldens.
#include "game/campaign/game_flags.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/front/gallery_screen.h"
#include "game/front/main_menu.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/front_art.h"
#include "tools/fixture_kit/gallery_art.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gallery_screen_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kMove = 0x10002;
constexpr uint32_t kConfirm = 0x10006;
constexpr uint32_t kCancel = 0x10009;

// The pixels of the lower screen that no control covers: rows 124..191, columns 40..219.
std::vector<uint32_t> picture_area()
{
    std::vector<uint32_t> area;
    for (uint32_t y = 124; y < 192; ++y)
        for (uint32_t x = 40; x < 220; ++x)
            area.push_back(y * 256 + x);
    return area;
}

class GalleryScreen : public front_test::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        std::memset(save_records_state.gGameFlagsMid, 0, kGameFlagsMidSize);
        GameFlag_Set(kFlagGalleryUnlocked, 1);
        FrontHooks hooks = front_hooks();
        hooks.GameFlag_IsSet = GameFlag_IsSet;
        front_install_hooks(&hooks);
        open_front();
        ASSERT_EQ(port_diagnostic_open((dir_ / "kest-debug.log").c_str()), 0);
        front_state.screen = FRONT_MAIN_MENU;
        ASSERT_EQ(gallery_open(), 0);
        ASSERT_EQ(front_state.screen, FRONT_GALLERY);
        effects.clear();
    }
    void TearDown() override
    {
        port_diagnostic_close();
        Fixture::TearDown();
    }
    // A page change by key run to its end: the key's frame and the 32 frames of the fade.
    void turn(uint16_t key)
    {
        frame(key);
        for (int i = 0; i < 32; ++i)
            frame();
    }
    // Shows page `page` (0-based) at once, as a finished change would.
    void show(uint32_t page)
    {
        gallery.pending = page;
        gallery.fade = 17;
        frame();
        gallery.fade = 0;
        ASSERT_EQ(port_front_gallery_page(), page + 1);
    }
    std::string log() { return kit::read_text(dir_ / "kest-debug.log"); }

    std::vector<uint32_t>& effects = front_test::effects;
    kit::TempDir dir_ { "gallery-screen" };
};

// A tree holding the Gallery's files (with `damage` applied to them; an emptied file is left out) and wallpaper 0.
struct GalleryTree {
    kit::TempDir dir { "gallery-tree" };
    kit::RomTree tree { dir.path() };
    explicit GalleryTree(const std::function<void(const std::string&, kit::Bytes&)>& damage)
    {
        static const std::vector<std::pair<std::string, kit::Bytes>> front = kit::FrontArt().files(false);
        for (const auto& [path, bytes] : front)
            if (path == "pelmar/res_wall_default")
                tree.add_raw(path, bytes);
        for (auto [path, bytes] : kit::gallery_art_files()) {
            damage(path, bytes);
            if (!bytes.empty())
                tree.add_raw(path, bytes);
        }
    }
};

TEST_F(GalleryScreen, APageChangeFadesOutLoadsAtTheDarkestFrameAndFadesIn)
{
    frame();
    const std::vector<uint32_t> lower_rest = lower_;
    const std::vector<uint32_t> upper_rest = upper_;
    // The lower screen is the upper at half brightness: each channel halved, rounded down.
    uint32_t lit = 0;
    for (uint32_t at : picture_area()) {
        ASSERT_EQ(lower_rest[at], kBlack | ((upper_rest[at] >> 1) & 0x7F7F7Fu)) << at;
        lit += upper_rest[at] != kBlack ? 1 : 0;
    }
    EXPECT_GT(lit, 0u);

    frame(kKeyRight);
    EXPECT_THAT(effects, ElementsAre(kMove));
    EXPECT_EQ(gallery.fade, 31u);
    for (int i = 0; i < 7; ++i)
        frame(i % 2 == 0 ? kKeyLeft : kKeyRight); // ignored while the fade runs
    port_front_click(10, 100); // so is the previous-page arrow
    EXPECT_EQ(gallery.fade, 24u);
    EXPECT_EQ(gallery.pending, 1u);
    // Eight steps down the upper screen is as bright as the lower one at rest.
    for (uint32_t at : picture_area())
        ASSERT_EQ(upper_[at], lower_rest[at]) << at;
    EXPECT_EQ(port_front_gallery_page(), 1u);
    for (int i = 0; i < 7; ++i)
        frame();
    EXPECT_EQ(port_front_gallery_page(), 1u);
    frame(); // 16: the darkest frame loads page 2
    EXPECT_EQ(port_front_gallery_page(), 2u);
    for (uint32_t at : picture_area())
        ASSERT_EQ(lower_[at], kBlack) << at;
    for (uint32_t i = 0; i < 256 * 192; ++i)
        ASSERT_EQ(upper_[i], kBlack) << i;
    for (int i = 0; i < 16; ++i)
        frame();
    EXPECT_EQ(gallery.fade, 0u);
    EXPECT_EQ(effects.size(), 1u); // no key of the fade was taken
    EXPECT_NE(upper_, upper_rest); // page 2 is another picture
}

TEST_F(GalleryScreen, PagesWrapBothWaysAndTapsTurnThemToo)
{
    struct Case {
        const char* name;
        uint32_t from;
        int32_t x; // a tap at (x, 100), or -1 for the key
        uint16_t key;
        uint32_t to; // 1-based
    };
    const Case cases[] = {
        { "RightFromTheLast", 40, -1, kKeyRight, 1 }, { "LeftFromTheFirst", 0, -1, kKeyLeft, 41 },
        { "TapNext", 9, 230, 0, 11 }, { "TapPrevious", 9, 10, 0, 9 },
        { "TapBetweenTheArrows", 9, 100, 0, 10 }, // nothing
    };
    for (const Case& c : cases) {
        show(c.from);
        if (c.x < 0)
            frame(c.key);
        else
            port_front_click(c.x, 100);
        for (int i = 0; i < 33; ++i)
            frame();
        EXPECT_EQ(port_front_gallery_page(), c.to) << c.name;
    }
}

TEST_F(GalleryScreen, ThePageNumberPutsItsUnitsDigitBySize)
{
    struct Case {
        uint32_t page; // 1-based
        int32_t units_x;
    };
    const Case cases[] = { { 1, 152 }, { 9, 152 }, { 10, 146 }, { 19, 146 }, { 20, 152 }, { 41, 152 } };
    for (const Case& c : cases) {
        show(c.page - 1);
        // A black picture, so that only the controls show.
        std::memset(gallery.bg.tiles, 0, sizeof(gallery.bg.tiles));
        frame();
        std::vector<uint32_t> expected(256 * 192, kBlack);
        gallery_digit(expected.data(), 10, 96);
        gallery_digit(expected.data(), c.page / 10, 138);
        gallery_digit(expected.data(), c.page % 10, c.units_x);
        for (uint32_t y = 64; y < 80; ++y)
            for (uint32_t x = 90; x < 170; ++x)
                ASSERT_EQ(lower_[y * 256 + x], expected[y * 256 + x]) << c.page << " at " << x << ", " << y;
    }
}

TEST_F(GalleryScreen, DigitListsNeverReachPastTheirTable)
{
    // The kit's zero holds two pieces, the glyph and a block at x 10; only the glyph is drawn.
    std::vector<uint32_t> pixels(256 * 192, 0);
    gallery_digit(pixels.data(), 0, 100);
    uint32_t glyph = 0;
    for (uint32_t y = 64; y < 80; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            if (pixels[y * 256 + x] != 0) {
                ++glyph;
                EXPECT_GE(x, 100u);
                EXPECT_LT(x, 108u);
            }
    EXPECT_GT(glyph, 0u);
    // A table whose list 3 starts too late, whose list 4 counts three pieces and whose lists 7 and 0 run past its
    // end (the zero's two pieces are drawn as one, and even that one would end 6 bytes past the table). The palette
    // that follows the table in memory starts with three zero colours: read as a piece, an 8 x 8 square of tile 0.
    GalleryTree damaged([](const std::string& path, kit::Bytes& bytes) {
        if (path == "quillsen/051")
            std::fill(bytes.begin(), bytes.begin() + 6, uint8_t { 0 });
        if (path != "quillsen/050")
            return;
        bytes[4] = 230; // list at 234: its count ends at 236, its first piece at 242
        bytes[5] = 0;
        bytes[234] = 2;
        bytes[235] = 0;
        bytes[4 + 2 * 3] = 231; // 231 + 6 > 236
        bytes[4 + 2 * 3 + 1] = 0;
        const uint32_t four = bytes[4 + 2 * 4];
        bytes[4 + four] = 3;
        bytes[4 + 2 * 7] = 224; // list at 228: one piece ends at 236, two at 242
        bytes[4 + 2 * 7 + 1] = 0;
        bytes[228] = 2;
    });
    kit::ScopedEnv files("KEST_FILES", damaged.tree.root().c_str());
    front_state.screen = FRONT_MAIN_MENU;
    ASSERT_EQ(gallery_open(), 0);
    std::fill(pixels.begin(), pixels.end(), 0u);
    for (uint32_t list : { 3u, 4u, 7u, 0u }) {
        gallery_digit(pixels.data(), list, 100);
        for (uint32_t pixel : pixels)
            ASSERT_EQ(pixel, 0u) << list;
    }
    gallery_digit(pixels.data(), 5, 100); // an intact list still draws
    uint32_t lit = 0;
    for (uint32_t pixel : pixels)
        lit += pixel != 0 ? 1 : 0;
    EXPECT_GT(lit, 0u);
}

TEST_F(GalleryScreen, RankPagesStayLockedUntilTheirFlag)
{
    show(38); // page 39, game flag 61 clear
    EXPECT_EQ(port_front_gallery_locked(), 1u);
    frame();
    // The lower screen is black but for the controls; no pan button.
    for (uint32_t y = 128; y < 160; ++y)
        for (uint32_t x = 224; x < 256; ++x)
            ASSERT_EQ(lower_[y * 256 + x], kBlack) << x << ", " << y;
    for (uint32_t at : picture_area())
        ASSERT_EQ(lower_[at], kBlack) << at;
    // The upper screen shows the placeholder's cross.
    uint32_t lit = 0;
    for (uint32_t pixel : upper_)
        lit += pixel != kBlack ? 1 : 0;
    EXPECT_GT(lit, 0u);
    frame(kKeyR);
    port_front_click(230, 140);
    EXPECT_EQ(port_front_gallery_info(), 0u);
    EXPECT_TRUE(effects.empty());

    struct Case {
        uint32_t page;
        GameFlag flag;
    };
    for (const Case& c : { Case { 38, kFlagRankWall1Unlocked }, Case { 39, kFlagRankWall2Unlocked },
             Case { 40, kFlagHardCampaignCleared } }) {
        GameFlag_Set(c.flag, 1);
        show(c.page);
        EXPECT_EQ(port_front_gallery_locked(), 0u) << c.page;
        frame(kKeyR);
        EXPECT_EQ(port_front_gallery_info(), 1u) << c.page;
        frame(kKeyB);
    }
}

TEST_F(GalleryScreen, PanModeSlidesWallpapersOnlyAndStopsAt64)
{
    frame(kKeyR);
    EXPECT_EQ(port_front_gallery_info(), 1u);
    EXPECT_THAT(effects, ElementsAre(kConfirm));
    frame(kKeyLeft);
    EXPECT_EQ(port_front_gallery_scroll(), 0u);
    for (int i = 0; i < 70; ++i)
        frame(kKeyRight);
    EXPECT_EQ(port_front_gallery_scroll(), 64u);
    for (int i = 0; i < 4; ++i)
        frame(kKeyLeft);
    EXPECT_EQ(port_front_gallery_scroll(), 60u);
    // B leaves pan mode and keeps the pan; B again closes the Gallery.
    frame(kKeyB);
    EXPECT_EQ(port_front_gallery_info(), 0u);
    EXPECT_EQ(port_front_gallery_scroll(), 60u);
    EXPECT_EQ(front_state.screen, FRONT_GALLERY);
    frame();
    frame(kKeyB);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_page(), 6u);
    EXPECT_THAT(effects, ElementsAre(kConfirm, kCancel, kCancel));

    // An illustration (page 29) and a rank wallpaper do not pan right.
    GameFlag_Set(kFlagRankWall1Unlocked, 1);
    for (uint32_t page : { 28u, 38u }) {
        front_state.screen = FRONT_MAIN_MENU;
        ASSERT_EQ(gallery_open(), 0);
        show(page);
        frame(kKeyR);
        EXPECT_EQ(port_front_gallery_info(), 1u);
        for (int i = 0; i < 3; ++i)
            frame(kKeyRight);
        port_front_click(250, 95);
        EXPECT_EQ(port_front_gallery_scroll(), 0u) << page;
    }
}

// One pan-mode frame: the pan before, the key held, the pointer's pan, and the pan after (the key state never holds
// Left and Right together).
struct PanStep {
    const char* name;
    uint32_t scroll;
    uint16_t held;
    int32_t touch_pan;
    uint32_t want;
};

const PanStep kPanSteps[] = {
    { "LeftMoves", 10, kKeyLeft, 0, 9 },
    { "RightMoves", 10, kKeyRight, 0, 11 },
    { "LeftAtZeroLetsThePointerMoveRight", 0, kKeyLeft, 1, 1 },
    { "RightAt64LetsThePointerMoveLeft", 64, kKeyRight, -1, 63 },
    { "KeyBeforePointer", 10, kKeyLeft, 1, 9 },
    { "PointerAloneRight", 10, 0, 1, 11 },
    { "PointerAloneLeft", 10, 0, -1, 9 },
    { "PointerLeftAtZeroStays", 0, 0, -1, 0 },
};

class GalleryPan : public GalleryScreen, public kest_test::TableRow<PanStep> { };

KEST_TABLE_TEST(GalleryPan, TheFirstMoveThatCanBeMadeIsMade)
{
    const PanStep& c = table_row();
    frame(kKeyR);
    ASSERT_EQ(port_front_gallery_info(), 1u);
    frame();
    gallery.scroll = c.scroll;
    gallery.touch_pan = c.touch_pan;
    port_front_input(c.held);
    EXPECT_EQ(port_front_gallery_scroll(), c.want);
}

KEST_TABLE(Keys, GalleryPan, kest_test::table_rows(kPanSteps), kest_test::CaseName());

TEST_F(GalleryScreen, ThePointerPansWhileHeldAndTapsWorkTheButtons)
{
    port_front_click(230, 140); // the pan button
    EXPECT_EQ(port_front_gallery_info(), 1u);
    port_front_pointer({ kPointerPress, 250, 95 });
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(port_front_gallery_scroll(), 5u);
    port_front_pointer({ kPointerDrag, 251, 100 });
    frame();
    EXPECT_EQ(port_front_gallery_scroll(), 6u);
    port_front_pointer({ kPointerRelease, 120, 20 }); // a release anywhere stops it
    frame();
    EXPECT_EQ(port_front_gallery_scroll(), 6u);
    port_front_pointer({ kPointerPress, 5, 90 });
    frame();
    frame();
    EXPECT_EQ(port_front_gallery_scroll(), 4u);
    port_front_pointer({ kPointerDrag, 100, 90 }); // off the arrows: the pan stops
    frame();
    EXPECT_EQ(port_front_gallery_scroll(), 4u);
    port_front_pointer({ kPointerPress, 100, 150 }); // a press elsewhere in pan mode does nothing
    EXPECT_EQ(port_front_gallery_info(), 1u);
    port_front_pointer({ kPointerPress, 240, 170 }); // the back button leaves pan mode
    EXPECT_EQ(port_front_gallery_info(), 0u);
    port_front_pointer({ kPointerPress, 240, 170 }); // and then the Gallery
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
}

TEST_F(GalleryScreen, APageThatCannotBeReadKeepsTheShownOneAndItsPan)
{
    frame(kKeyR);
    for (int i = 0; i < 5; ++i)
        frame(kKeyRight);
    frame(kKeyB);
    frame();
    ASSERT_EQ(port_front_gallery_scroll(), 5u);
    const std::vector<uint32_t> shown = upper_;
    {
        kit::TempDir empty { "gallery-empty" };
        kit::ScopedEnv files("KEST_FILES", empty.path().c_str());
        turn(kKeyRight);
    }
    EXPECT_EQ(port_front_gallery_page(), 1u);
    EXPECT_EQ(port_front_gallery_scroll(), 5u);
    EXPECT_EQ(upper_, shown); // faded back in
    EXPECT_THAT(log(), HasSubstr("Gallery page unavailable: 2\n"));

    // Malformed illustration and rank files.
    struct Case {
        const char* name;
        uint32_t page;
        const char* file;
        size_t keep; // the file cut to this many bytes
    };
    const Case cases[] = {
        { "MapShort", 28, "quillsen/01d", 8 },
        { "PaletteShort", 29, "quillsen/021", 319 },
        { "RankShort", 38, "pelmar/res_totalrank_wall1", 41168 + 319 },
        { "RankCutAtItsTiles", 39, "pelmar/res_totalrank_wall2", 14988 },
    };
    GameFlag_Set(kFlagRankWall1Unlocked, 1);
    GameFlag_Set(kFlagRankWall2Unlocked, 1);
    for (const Case& c : cases) {
        GalleryTree damaged([&c](const std::string& path, kit::Bytes& bytes) {
            if (path == c.file)
                bytes.resize(c.keep);
        });
        kit::ScopedEnv files("KEST_FILES", damaged.tree.root().c_str());
        gallery.pending = c.page;
        gallery.fade = 17;
        frame();
        EXPECT_EQ(port_front_gallery_page(), 1u) << c.name;
        EXPECT_THAT(log(), HasSubstr("Gallery page unavailable: " + std::to_string(c.page + 1) + "\n")) << c.name;
        // The intact file reads.
        GalleryTree intact([](const std::string&, kit::Bytes&) {});
        kit::ScopedEnv good("KEST_FILES", intact.tree.root().c_str());
        gallery.pending = c.page;
        gallery.fade = 17;
        frame();
        EXPECT_EQ(port_front_gallery_page(), c.page + 1) << c.name;
        gallery.page = 0;
        gallery.fade = 0;
    }
}

TEST_F(GalleryScreen, IllustrationFilesMustHaveTheirSizes)
{
    struct Case {
        const char* name;
        uint32_t tiles, map, palette, bytes;
        int result;
    };
    const Case cases[] = {
        { "Whole", 0x1c, 0x1d, 0x1e, 256, 0 },
        { "MissingTiles", 0x99, 0x1d, 0x1e, 256, -1 },
        { "MapOfAnotherSize", 0x1c, 0x1c, 0x1e, 256, -1 }, // the tile file decodes to 128 bytes
        { "PaletteShorterThanAsked", 0x1c, 0x1d, 0x1e, 320, -1 },
        { "PaletteLongerThanAsked", 0x1f, 0x20, 0x21, 256, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gallery_picture(c.tiles, c.map, c.palette, c.bytes), c.result) << c.name;
}

TEST_F(GalleryScreen, MissingDigitArtKeepsItClosed)
{
    GalleryTree damaged([](const std::string& path, kit::Bytes& bytes) {
        if (path == "quillsen/050")
            bytes.clear();
    });
    kit::ScopedEnv files("KEST_FILES", damaged.tree.root().c_str());
    front_state.screen = FRONT_MAIN_MENU;
    EXPECT_EQ(gallery_open(), -1);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_THAT(log(), HasSubstr("Gallery resources unavailable\n"));
}

TEST_F(GalleryScreen, AGalleryNotBoughtStaysClosed)
{
    // Flag 37 clear: the opening refuses before reading any art (the art is all there).
    GameFlag_Set(kFlagGalleryUnlocked, 0);
    front_state.screen = FRONT_MAIN_MENU;
    EXPECT_EQ(gallery_open(), -1);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_THAT(log(), HasSubstr("Gallery resources unavailable\n"));
    GameFlag_Set(kFlagGalleryUnlocked, 1);
    EXPECT_EQ(gallery_open(), 0);
    EXPECT_EQ(front_state.screen, FRONT_GALLERY);
}

TEST_F(GalleryScreen, Goldens)
{
    show(1);
    frame();
    EXPECT_EQ(kit::golden_check("front", "gallery_wallpaper_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "gallery_wallpaper_upper", upper_.data(), 256, 192), "");
    show(30); // page 31: the tall scroll shows the map's last rows at the top
    frame();
    EXPECT_EQ(kit::golden_check("front", "gallery_picture_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "gallery_picture_upper", upper_.data(), 256, 192), "");
    show(40);
    frame();
    EXPECT_EQ(kit::golden_check("front", "gallery_locked_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "gallery_locked_upper", upper_.data(), 256, 192), "");
    show(12);
    frame(kKeyR);
    for (int i = 0; i < 20; ++i)
        frame(kKeyRight);
    EXPECT_EQ(kit::golden_check("front", "gallery_pan_lower", lower_.data(), 256, 192), "");
}

} // namespace
} // namespace gallery_screen_test
