#include "game/battle_view/corner_data.h"
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/ui_text.h"
#include "game/design/design_draw.h"
#include "game/design/design_files.h"
#include "game/design/design_guide.h"
#include "game/design/design_panels.h"
#include "game/design/design_room.h"
#include "game/front/battle_panels.h"
#include "game/front/front_assets.h"
#include "game/front/front_dialogue.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/tiled_bg.h"
#include "tests/game/design/design_fixture.h"
#include "tests/game/shell/data/presentation_overlay.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/corner_panel_art.h"
#include "tools/fixture_kit/design_art.h"
#include "tools/fixture_kit/design_room_art.h"
#include "tools/fixture_kit/front_art.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/unit_icon_art.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace design_draw_test {
namespace {

using design_test::doubles;

constexpr size_t kSavedEntries = 1024;

// What the room handed to the canvas on its last draw.
struct CanvasCall {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t armies[5] = {};
    int32_t cursor_x = -1;
    int32_t cursor_y = -1;
    int32_t cursor_kind = -1;
    std::vector<uint8_t> attributes;
    std::vector<uint8_t> units;
    uint32_t draws = 0;
    int answer = 0;
};
CanvasCall& canvas()
{
    static CanvasCall instance;
    return instance;
}

// The canvas double: 8-pixel cells from (0, 32) shaded by terrain kind and owner, units as 4 x 4 marks of their
// army's shade, the cursor as a white frame.
int canvas_draw(const uint16_t*, const uint8_t* attributes, const uint8_t* units, int32_t width, int32_t height,
    const uint8_t* armies, int32_t cursor_x, int32_t cursor_y, uint32_t, int32_t cursor_kind, int32_t, uint32_t* pixels)
{
    CanvasCall& call = canvas();
    ++call.draws;
    call.width = width;
    call.height = height;
    std::memcpy(call.armies, armies, 5);
    call.cursor_x = cursor_x;
    call.cursor_y = cursor_y;
    call.cursor_kind = cursor_kind;
    call.attributes.assign(attributes, attributes + width * height);
    call.units.assign(units, units + width * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t a = attributes[y * width + x];
            const uint32_t shade = 0xFF000000u | (a & 31u) * 8u << 8 | (a >> 5) * 60u << 16 | 0x40u;
            const uint8_t unit = units[y * width + x];
            for (int32_t py = 0; py < 8; ++py)
                for (int32_t px = 0; px < 8; ++px) {
                    uint32_t colour = shade;
                    if ((unit & 63u) != 0 && px >= 2 && px < 6 && py >= 2 && py < 6)
                        colour = 0xFF000000u | armies[(unit >> 6) + 1] * 50u << 16 | 0xFFu;
                    if (x == cursor_x && y == cursor_y && (px == 0 || py == 0 || px == 7 || py == 7))
                        colour = 0xFFFFFFFFu;
                    const int32_t sx = 8 * x + px;
                    const int32_t sy = 32 + 8 * y + py;
                    if (sx < 256 && sy < 192)
                        pixels[sy * 256 + sx] = colour;
                }
        }
    return call.answer;
}

// The factory icons the drawing asked for: icon number and place.
struct IconCall {
    int32_t n, x, y;
    bool operator==(const IconCall&) const = default;
};
std::vector<IconCall>& icon_calls()
{
    static std::vector<IconCall> calls;
    return calls;
}
void icon_recorded(uint32_t* pixels, int32_t n, int32_t x, int32_t y)
{
    icon_calls().push_back(IconCall { n, x, y });
    port_front_icon(pixels, n, x, y);
}

// The control cells the drawing asked for: cell number and place.
struct CornerCall {
    uint32_t n;
    int32_t x, y;
    bool operator==(const CornerCall&) const = default;
};
std::vector<CornerCall>& corner_calls()
{
    static std::vector<CornerCall> calls;
    return calls;
}
void corner_recorded(uint32_t* pixels, uint32_t n, int32_t x, int32_t y)
{
    corner_calls().push_back(CornerCall { n, x, y });
    popup_control_cell(pixels, n, x, y);
}

// The texts the drawing showed: place and characters.
struct TextCall {
    int32_t x, y;
    std::string text;
};
std::vector<TextCall>& text_calls()
{
    static std::vector<TextCall> calls;
    return calls;
}
void text_recorded(uint32_t* pixels, int32_t x, int32_t y, const char* text, uint32_t colour)
{
    text_calls().push_back(TextCall { x, y, text });
    port_ui_text(pixels, x, y, text, colour);
}

// The texts the drawing shows: Design Room texts and the dialog's ui texts.
struct DrawTexts {
    std::vector<std::string> room = std::vector<std::string>(60);
    std::vector<std::string> ui = std::vector<std::string>(0x300); // ids 0xC0000000 + n
};

class DesignDrawTest : public design_test::Fixture<> {
protected:
    void SetUp() override
    {
        design_test::Fixture<>::SetUp();
        canvas() = CanvasCall {};
        hooks_.port_map_editor_draw = canvas_draw;
        hooks_.Text_GetPrintWidth = Text_GetPrintWidth;
        hooks_.popup_load = popup_load;
        hooks_.popup_frame_cell = popup_frame_cell;
        hooks_.popup_control_cell = corner_recorded;
        hooks_.menu_back_button_draw = menu_back_button_draw;
        hooks_.menu_unit_icon = menu_unit_icon;
        hooks_.port_front_icon = icon_recorded;
        hooks_.port_ui_text = text_recorded;
        icon_calls().clear();
        text_calls().clear();
        corner_calls().clear();
        // The corner art of the kit's working corner panel (solid pictures and plates, tools/fixture_kit/
        // corner_panel_art.h) and its unit icon art; both put back after the test.
        savedCorner_ = std::make_unique<CornerDataState>(corner_data_state);
        {
            kit::TempDir dir("design-corner");
            kit::PreparedFolder folder(dir.path());
            ASSERT_TRUE(kit::corner_panel_art().write(folder));
            kit::ScopedEnv env("KEST_DATA", folder.native_dir().c_str());
            port_corner_art_reset();
            ASSERT_EQ(port_corner_art_load(), 1);
        }
        iconArt_.apply(kit::unit_icon_art_records());
        hooks_.port_front_draw_dialogue_frame = port_front_draw_dialogue_frame;
        hooks_.port_front_draw_dialogue_portrait = port_front_draw_dialogue_portrait;
        hooks_.map_background = map_background;
        // The dialogue window takes its colours from the front end's interface palette, which its start-up loads
        // from the front end's art.
        static const bool frontArt = [] {
            kit::RomTree tree(kit::BattleData::folder().files_dir());
            kit::write_front_art(tree, false);
            return true;
        }();
        ASSERT_TRUE(frontArt);
        ASSERT_EQ(load_raw("bmap/0a0", front_art.ui_palette, sizeof(front_art.ui_palette)), 0);
        // The map-select wallpaper's skin, which the front end loads with its start-up.
        ASSERT_EQ(map_skin_ready(), 0);
        design_install_hooks(&hooks_);
        if (native_ui::ui_data.strings == nullptr) {
            ASSERT_NE(port_native_ui_load(), 0) << "the kit's ui data (font and texts) did not load";
        }
        std::memcpy(savedBanks_, native_ui::ui_data.banks, sizeof(savedBanks_));
        savedEntries_.assign(native_ui::ui_data.entries, native_ui::ui_data.entries + kSavedEntries);
        savedStrings_ = native_ui::ui_data.strings;
        texts_.room[6] = "Tools";
        texts_.room[17] = "No map here";
        texts_.room[18] = "There is no map to load yet.";
        texts_.room[20] = "Save the map here?";
        texts_.room[36] = "Load";
        texts_.room[37] = "Save";
        texts_.room[38] = "Rename";
        texts_.room[39] = "File";
        texts_.room[40] = "Help";
        texts_.room[42] = "Fill";
        texts_.room[43] = "Exit";
        texts_.room[53] = "L/R: change army";
        texts_.ui[0x2AE] = "Yes   No";
        texts_.ui[0x2FB] = "Enter a name for the map.";
        use_texts();
        design_room.design_retail = kDesignKindOwn;
        design_guide.design_intro = 0;
        design_guide.design_open_frame = 0;
        design_screen.design_toolbar_frame = 0;
        doubles().frame = 100;
    }
    void TearDown() override
    {
        iconArt_.restore();
        if (savedCorner_ != nullptr)
            corner_data_state = *savedCorner_;
        std::memcpy(native_ui::ui_data.banks, savedBanks_, sizeof(savedBanks_));
        std::copy(savedEntries_.begin(), savedEntries_.end(), native_ui::ui_data.entries);
        native_ui::ui_data.strings = savedStrings_;
        design_test::Fixture<>::TearDown();
    }
    // Makes texts_ the ui texts: bank 0 the ids 0xC0000000.., bank 1 the Design Room texts.
    void use_texts()
    {
        std::memset(native_ui::ui_data.banks, 0, sizeof(native_ui::ui_data.banks));
        const auto ui = static_cast<uint32_t>(texts_.ui.size());
        native_ui::ui_data.banks[0] = UiTextBank { 0xC0000000, 0, ui };
        native_ui::ui_data.banks[1] = UiTextBank { kDesignTextBase, ui, static_cast<uint32_t>(texts_.room.size()) };
        for (uint32_t n = 0; n < ui; ++n)
            native_ui::ui_data.entries[n] = texts_.ui[n].empty() ? nullptr : texts_.ui[n].c_str();
        for (uint32_t n = 0; n < texts_.room.size(); ++n)
            native_ui::ui_data.entries[ui + n] = texts_.room[n].empty() ? nullptr : texts_.room[n].c_str();
        if (native_ui::ui_data.strings == nullptr)
            native_ui::ui_data.strings = block_;
    }
    // Draws both screens for `frames` frames (the toolbar slides in over the first ones).
    void draw(uint32_t frames = 1)
    {
        for (uint32_t i = 0; i < frames; ++i) {
            ++doubles().frame;
            ASSERT_EQ(design_draw(lower_.data(), 0), 0);
            ASSERT_EQ(design_draw(upper_.data(), 1), 0);
        }
    }
    void expect_golden(const std::vector<uint32_t>& pixels, const std::string& name)
    {
        const std::string error = kit::golden_check("design", name, pixels.data(), 256, 192);
        EXPECT_TRUE(error.empty()) << error;
    }
    // A ROM tree in `root` with the room's art and cell table, without the land's terrain art.
    static kit::RomTree room_tree(const std::string& root)
    {
        kit::RomTree tree(root);
        kit::write_design_room_art(tree);
        kit::DesignArt().write_rom(tree);
        return tree;
    }
    // An own map: plain with a sea column, both HQs, a mountain and a city of army 1, three units.
    void own_map()
    {
        std::memset(design_room.design_tiles, 0, kDesignOwnCells);
        std::memset(design_room.design_roster, 0, kDesignOwnCells);
        for (uint32_t y = 0; y < kDesignOwnHeight; ++y)
            design_room.design_tiles[y * 16 + 12] = 4; // sea
        design_room.design_tiles[1 * 16 + 1] = 6; // HQ of army 1
        design_room.design_tiles[10 * 16 + 14] = 7; // HQ of army 2
        design_room.design_tiles[3 * 16 + 5] = 3; // mountain
        design_room.design_tiles[2 * 16 + 3] = 14; // city of army 1
        design_room.design_roster[2 * 16 + 2] = 1; // infantry of army 1
        design_room.design_roster[4 * 16 + 6] = 2; // army 1
        design_room.design_roster[9 * 16 + 13] = 0x40 | 1; // infantry of army 2
    }

    DrawTexts texts_;
    // The kit's unit icon art over the loaded records (each unit type and army has its own icon tiles).
    presentation_overlay::Overlay iconArt_;
    std::unique_ptr<CornerDataState> savedCorner_;
    UiTextBank savedBanks_[kUiBankCount] {};
    std::vector<const char*> savedEntries_;
    char* savedStrings_ = nullptr;
    char block_[1] = {};
    std::vector<uint32_t> lower_ = std::vector<uint32_t>(256 * 192);
    std::vector<uint32_t> upper_ = std::vector<uint32_t>(256 * 192);
};

// The own map through the canvas: cells built from the brushes (the sea, owned HQs and city keep their terrain
// bytes), units as they are, armies 1..4, the cursor and the erase flag.
TEST_F(DesignDrawTest, TheCanvasGetsTheOwnMapWithItsArmiesAndCursor)
{
    own_map();
    design_room.design_x = 5;
    design_room.design_y = 4;
    design_room.design_pointer_tool = kToolEraseUnit;
    draw();
    const CanvasCall& call = canvas();
    ASSERT_EQ(call.width, 16);
    ASSERT_EQ(call.height, 12);
    EXPECT_EQ(call.attributes[1 * 16 + 1], 40u); // HQ, army 1
    EXPECT_EQ(call.attributes[10 * 16 + 14], 72u); // HQ, army 2
    EXPECT_EQ(call.attributes[2 * 16 + 3], 38u); // city, army 1
    EXPECT_EQ(call.attributes[0 * 16 + 12], 7u); // sea
    EXPECT_EQ(call.units[9 * 16 + 13], 0x41u);
    EXPECT_EQ(std::vector<uint8_t>(call.armies, call.armies + 5), (std::vector<uint8_t> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ(call.cursor_x, 5);
    EXPECT_EQ(call.cursor_y, 4);
    EXPECT_EQ(call.cursor_kind, 1);
}

TEST_F(DesignDrawTest, TheEditorOfTheOwnMapMatchesItsGoldens)
{
    own_map();
    design_room.design_x = 5;
    design_room.design_y = 4;
    design_room.design_pointer_tool = kToolPaintTerrain;
    design_room.design_status = kDesignMapSaved;
    draw(30); // the toolbar has slid in
    expect_golden(lower_, "editor_own_lower");
    expect_golden(upper_, "editor_own_upper");
}

// A ROM file of the room's art decoded from LZ77 to `size` bytes (empty when it does not decode to exactly that).
kit::Bytes unpacked(const char* path, uint32_t size)
{
    const kit::Bytes packed = kit::read_file(port_files_root() + "/" + path);
    kit::Bytes decoded(size);
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(packed.data(), packed.size(), decoded.data(), size, &written, &consumed) != 0 || written != size)
        return {};
    return decoded;
}

// The upper wallpaper at `scroll` as its layer draws it from the room's art files, on its backdrop (palette colour 0);
// empty when the art does not read.
std::vector<uint32_t> wallpaper_at(int32_t scroll)
{
    const kit::Bytes tiles = unpacked("mapedit/006", kDesignWallTileBytes);
    const kit::Bytes map = unpacked("mapedit/007", kDesignWallMapBytes);
    const kit::Bytes palette = kit::read_file(port_files_root() + "/mapedit/008");
    std::vector<uint32_t> layer(256 * 192);
    if (tiles.empty() || map.empty() || palette.size() != kDesignWallPaletteBytes
        || port_text_bg(tiles.data(), tiles.size(), map.data(), map.size(), palette.data(), palette.size(), 4, 32, 32,
               0, scroll, layer.data())
            != 0)
        return {};
    const uint32_t c = palette[0] | static_cast<uint32_t>(palette[1]) << 8;
    const auto widen = [](uint32_t v) { return (v << 3) | (v >> 2); };
    const uint32_t backdrop = 0xFF000000u | widen(c & 31u) << 16 | widen((c >> 5) & 31u) << 8 | widen((c >> 10) & 31u);
    for (uint32_t& pixel : layer)
        pixel = pixel != 0 ? pixel : backdrop;
    return layer;
}

// The upper wallpaper scrolls a row every second frame around its map's 256 rows: at each scroll the columns left of
// the overview's window show the wallpaper at that scroll, across the wrap from the map's last row to its first too.
TEST_F(DesignDrawTest, TheUpperWallpaperWrapsAroundItsMapAsItScrolls)
{
    own_map();
    for (const int32_t scroll : { 0, 1, 63, 64, 65, 128, 190, 191, 192, 255 }) {
        SCOPED_TRACE(scroll);
        doubles().frame = static_cast<uint32_t>(2 * scroll); // draw() draws frame 2 x scroll + 1 after the opening
        draw();
        const std::vector<uint32_t> want = wallpaper_at(scroll);
        ASSERT_FALSE(want.empty());
        const uint32_t backdrop = wallpaper_at(0)[0];
        uint32_t differing = 0;
        uint32_t backdrops = 0;
        for (uint32_t y = 0; y < 192; ++y)
            for (const uint32_t x : { 0u, 1u, 4u, 7u }) {
                differing += upper_[y * 256 + x] != want[y * 256 + x] ? 1 : 0;
                backdrops += want[y * 256 + x] == backdrop ? 1 : 0;
            }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(backdrops, 0u) << "the wallpaper's transparent rows";
        EXPECT_LT(backdrops, 4u * 192u) << "the wallpaper's stripes";
    }
}

// Popup frame cells of the kept-window test, each over its whole 8 x 8 cell: colours of their own, a change of the
// colour below (which cannot be kept) and colour 0 on every second pixel.
void frame_cell_pixels(
    uint32_t* pixels, int32_t x, int32_t y, uint32_t (*colour)(uint32_t below, int32_t px, int32_t py))
{
    for (int32_t py = y; py < y + 8; ++py)
        for (int32_t px = x; px < x + 8; ++px)
            if (px >= 0 && px < 256 && py >= 0 && py < 192)
                pixels[py * 256 + px] = colour(pixels[py * 256 + px], px, py);
}
void frame_cell_own(uint32_t* pixels, uint32_t, int32_t x, int32_t y)
{
    frame_cell_pixels(pixels, x, y,
        [](uint32_t, int32_t px, int32_t py) { return 0xFF000000u | static_cast<uint32_t>(px * 7 + py * 13) << 8; });
}
void frame_cell_inverting(uint32_t* pixels, uint32_t, int32_t x, int32_t y)
{
    frame_cell_pixels(pixels, x, y, [](uint32_t below, int32_t, int32_t) { return below ^ 0x00FFFFFFu; });
}
void frame_cell_clearing(uint32_t* pixels, uint32_t, int32_t x, int32_t y)
{
    frame_cell_pixels(
        pixels, x, y, [](uint32_t, int32_t px, int32_t py) { return (px + py) % 2 == 0 ? 0u : 0xFF204060u; });
}

// A popup window is drawn once and the pixels it writes (colour 0 too) are copied on later frames, unless its cells
// change the colour below them: then it is drawn again on each frame. Over two frames with the wallpaper scrolled
// between them, the overview window's bottom-left corner (which nothing else covers) shows what its cells make of the
// wallpaper.
TEST_F(DesignDrawTest, AWindowIsKeptUnlessItsCellsChangeTheColourBelow)
{
    struct Case {
        const char* name;
        void (*cell)(uint32_t*, uint32_t, int32_t, int32_t);
    };
    static constexpr Case kCases[] = {
        { "own colours", frame_cell_own },
        { "inverting", frame_cell_inverting },
        { "clearing", frame_cell_clearing },
    };
    own_map();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        hooks_.popup_frame_cell = c.cell;
        design_install_hooks(&hooks_);
        for (const int32_t scroll : { 40, 41, 90 }) {
            SCOPED_TRACE(scroll);
            doubles().frame = static_cast<uint32_t>(2 * scroll);
            draw();
            std::vector<uint32_t> want = wallpaper_at(scroll);
            ASSERT_FALSE(want.empty());
            c.cell(want.data(), 7, 8, 184);
            uint32_t differing = 0;
            for (int32_t y = 184; y < 192; ++y)
                for (int32_t x = 8; x < 12; ++x)
                    differing += upper_[y * 256 + x] != want[y * 256 + x] ? 1 : 0;
            EXPECT_EQ(differing, 0u);
        }
    }
}

// A screen under popup frame cells of their own colours (frame_cell_own) all over, and that screen at 7/8 of its
// brightness: the overview's background and the shadows on it.
std::vector<uint32_t> own_cells_screen(uint32_t eighths)
{
    std::vector<uint32_t> screen(256 * 192, 0);
    for (int32_t y = 0; y < 192; y += 8)
        for (int32_t x = 0; x < 256; x += 8)
            frame_cell_own(screen.data(), 1, x, y);
    for (uint32_t& pixel : screen) {
        const uint32_t r = ((pixel >> 16) & 255u) * eighths / 8u;
        const uint32_t g = ((pixel >> 8) & 255u) * eighths / 8u;
        const uint32_t b = (pixel & 255u) * eighths / 8u;
        pixel = 0xFF000000u | r << 16 | g << 8 | b;
    }
    return screen;
}

// The pixels of a w x h box of a screen that equal the same pixels of another.
uint32_t same_pixels(
    const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t x, int32_t y, int32_t w, int32_t h)
{
    uint32_t same = 0;
    for (int32_t row = y; row < y + h; ++row)
        for (int32_t column = x; column < x + w; ++column)
            same += a[row * 256 + column] == b[row * 256 + column] ? 1 : 0;
    return same;
}

// The overview's items are 16 x 32 terrain pictures (the kit's are solid); one with a count of 0 is its shadow: every
// pixel the background's at 7/8. Owner rows start at y 8, 25 apart, kinds 8, 6, 14, 10, 11, 22 from x 145, 19
// apart; kinds 16 and 17 have pictures and counts of their own in the sixth row (y 133). A draft of two players
// with both HQs and two seams (kind 16) and no silo (kind 17).
TEST_F(DesignDrawTest, TheOverviewShowsItemsWithoutACountAsShadows)
{
    hooks_.popup_frame_cell = frame_cell_own;
    design_install_hooks(&hooks_);
    attach({ "1.ss.2", "......" }, kDesignKindRetail, 0, 0);
    draw();
    const std::vector<uint32_t> background = own_cells_screen(8);
    const std::vector<uint32_t> shadow = own_cells_screen(7);
    struct Item {
        const char* name;
        int32_t x, y, rows;
        bool counted;
    };
    const Item items[] = {
        { "owner 0's HQ", 145, 8, 25, false },
        { "owner 0's base", 183, 8, 25, false },
        { "owner 1's HQ", 145, 33, 24, true }, // above its count's digit
        { "owner 1's city", 164, 33, 25, false },
        { "owner 2's HQ", 145, 58, 24, true },
        { "seams", 145, 133, 24, true },
        { "silos", 164, 133, 32, false },
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        const auto pixels = static_cast<uint32_t>(16 * item.rows);
        if (item.counted) {
            EXPECT_EQ(same_pixels(upper_, shadow, item.x, item.y, 16, item.rows), 0u);
            EXPECT_EQ(same_pixels(upper_, background, item.x, item.y, 16, item.rows), 0u);
        } else {
            EXPECT_EQ(same_pixels(upper_, shadow, item.x, item.y, 16, item.rows), pixels);
        }
    }
}

// What is still allowed counts every property against the limit of 60, the pipe seams (kind 16) and silos (kind 17)
// among them: two HQs and two seams leave 56, as two HQs and two neutral cities do, where two HQs and one seam leave
// 57. The number's last digit stands at (102, 137).
TEST_F(DesignDrawTest, ThePropertiesStillAllowedCountSeamsAndSilos)
{
    const auto digits = [&](const std::vector<std::string>& rows) {
        attach(rows, kDesignKindRetail, 0, 0);
        draw();
        std::vector<uint32_t> area;
        for (int32_t y = 137; y < 145; ++y)
            area.insert(area.end(), upper_.begin() + y * 256 + 88, upper_.begin() + y * 256 + 110);
        return area;
    };
    const std::vector<uint32_t> cities = digits({ "1.CC.2", "......" });
    EXPECT_EQ(digits({ "1.ss.2", "......" }), cities) << "two seams count as two properties";
    EXPECT_NE(digits({ "1.s..2", "......" }), cities) << "one seam leaves one more";
}

// The selection cursor's corners (control cells 8, 10, 12 and 14 at the upper left, upper right, lower left and lower
// right) stand 4 pixels outside the selected entry's rectangle, whatever its height: a list row 16 high, the own
// map's terrain entries 32 x 48 in rows of 6 from (2, 14), its unit palette's eraser 48 x 24 at (8, 164) and its
// other entries 34 x 33 (rows at y 24 and 57, 35 apart from x 2; with flag 43 clear the first row holds entries 1 to
// 7), and a draft's terrain entries 24 x 31 in rows of 6 from x 6, 32 apart, at y 28, 70 and 118.
TEST_F(DesignDrawTest, CursorCornersStandOutsideTheSelectedEntry)
{
    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t panel;
        uint32_t selection;
        int32_t x, y, width, height; // the entry's rectangle
    };
    const Case cases[] = {
        { "room menu row 2", kDesignKindOwn, kDesignPanelMenu, 2, 24, 24 + 32, 32, 16 },
        { "own terrain entry 7", kDesignKindOwn, kDesignPanelTerrain, 7, 2 + 32, 14 + 48, 32, 48 },
        { "own eraser", kDesignKindOwn, kDesignPanelUnits, 0, 8, 164, 48, 24 },
        { "own unit entry 9", kDesignKindOwn, kDesignPanelUnits, 9, 2 + 35, 57, 34, 33 },
        { "draft terrain entry 12", kDesignKindRetail, kDesignPanelTerrain, 12, 6, 118, 24, 31 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == kDesignKindOwn) {
            design_room.design_retail = kDesignKindOwn;
            own_map();
        } else {
            attach({ "1.C2", "...." }, c.kind, 0, 0);
            design_room.design_terrain_owner = 1;
        }
        design_set_panel(c.panel, c.selection);
        draw(11);
        corner_calls().clear();
        draw();
        const int32_t left = c.x - 4;
        const int32_t right = c.x + c.width - 4;
        const int32_t top = c.y - 4;
        const int32_t bottom = c.y + c.height - 4;
        const std::vector<CornerCall> want
            = { { 8, left, top }, { 10, right, top }, { 12, left, bottom }, { 14, right, bottom } };
        std::vector<CornerCall> corners;
        for (const CornerCall& call : corner_calls())
            if (call.n >= 8 && call.n <= 14)
                corners.push_back(call);
        EXPECT_EQ(corners, want);
    }
}

// The name entry's key cursor is two corners, the upper left at (16 column + 6, 16 row + 36) and the lower right at
// (16 column + 14, 16 row + 44): key 17 is column 2 of row 1.
TEST_F(DesignDrawTest, TheKeyCursorIsTwoCorners)
{
    attach({ "..", ".." }, kDesignKindNew, 0, 0);
    design_name_open();
    design_guide.design_name_intro = 0;
    design_guide.design_name_cursor = 17;
    doubles().frame = design_guide.design_name_frame + 40;
    corner_calls().clear();
    draw();
    const std::vector<CornerCall> want = { { 8, 38, 52 }, { 14, 46, 60 } };
    EXPECT_EQ(corner_calls(), want);
}

// The name entry stands on the map-select wallpaper of the lower screen: its scroll follows the front end's frame
// counter from the wallpaper's origin, 192 rows below the upper screen's. The rows below the entry's frame (152 on)
// show it where no message is shown.
TEST_F(DesignDrawTest, TheNameEntryStandsOnTheMapSelectWallpaper)
{
    attach({ "..", ".." }, kDesignKindNew, 0, 0);
    design_name_open();
    design_guide.design_name_intro = 0;
    design_guide.design_name_message = nullptr;
    doubles().frame = design_guide.design_name_frame + 40;
    const uint32_t savedFrame = front_state.frame;
    const uint32_t savedOrigin = front_skin.map_origin;
    front_state.frame = 1000;
    front_skin.map_origin = 700;
    draw();
    std::vector<uint32_t> wall(256 * 192);
    const int drawn = map_background(wall.data(), 0);
    front_state.frame = savedFrame;
    front_skin.map_origin = savedOrigin;
    ASSERT_EQ(drawn, 0);
    EXPECT_EQ(std::vector<uint32_t>(lower_.begin() + 152 * 256, lower_.end()),
        std::vector<uint32_t>(wall.begin() + 152 * 256, wall.end()));
}

// Each player's army icon (factory icon 74 + army) with the player's unit count beside it, below the miniature, 32
// pixels apart from x 16 at y 112: a draft whose players have armies 3 and 5.
TEST_F(DesignDrawTest, TheOverviewShowsEachPlayersArmyIcon)
{
    attach({ "1....2", "......" }, kDesignKindRetail, 0, 0);
    draft()[kDesignRecordArmies] = 3;
    draft()[kDesignRecordArmies + 1] = 5;
    draft()[kDesignRecordUnits + 1] = 1;
    draft()[kDesignRecordUnits + 7] = 0x40 | 1;
    draw();
    const std::vector<IconCall>& calls = icon_calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), IconCall { 77, 16, 112 }), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), IconCall { 79, 48, 112 }), calls.end());
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const IconCall& c) { return c.y == 112; }), 2);
}

// The place and text of the label drawn at row y (nothing when none).
TextCall text_at_row(int32_t y)
{
    for (const TextCall& call : text_calls())
        if (call.y == y)
            return call;
    return TextCall { -1, y, "" };
}

// List rows are popup texts: a leading code 9 with a number 128..163 draws the factory icon of that entry (number -
// 128) of the battle menus' index table at the row's x and the text 16 pixels further, code 24 shows as a space; the
// record kinds' slot rows begin with the icon of code 128; the fill rows' terrain icons (32 x 16) stand before their
// labels, which start 36 pixels further (none for Random).
TEST_F(DesignDrawTest, ListRowsDrawTheirIcons)
{
    kit::TempDir dir("design-lists");
    kit::ScopedEnv env("KEST_DESIGN_DIR", dir.path().c_str());
    kit::ScopedEnv format("KEST_SAVE_FORMAT", nullptr);
    texts_.room[39] = std::string("\x09"
                                  "\x82"
                                  "Fi"
                                  "\x18"
                                  "le");
    use_texts();
    own_map();
    design_set_panel(kDesignPanelMenu, 0);
    draw();
    const std::vector<IconCall>& calls = icon_calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), IconCall { art_data_0215875c_u8[2], 24, 24 }), calls.end());
    EXPECT_EQ(text_at_row(24).x, 40);
    EXPECT_EQ(text_at_row(24).text, "Fi le");
    EXPECT_EQ(text_at_row(40).x, 24) << "a row without an icon";

    icon_calls().clear();
    text_calls().clear();
    design_set_panel(kDesignPanelFill, 0);
    draw();
    for (uint32_t row = 0; row < 5; ++row) {
        const TextCall call = text_at_row(24 + 16 * static_cast<int32_t>(row));
        EXPECT_EQ(call.text, design_fill_labels[row]);
        EXPECT_EQ(call.x, row < 4 ? 60 : 24) << call.text;
    }

    attach({ "1....2", "......" }, kDesignKindRetail, 0, 0);
    icon_calls().clear();
    text_calls().clear();
    design_set_panel(kDesignPanelLoad, 0);
    draw();
    for (int32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const int32_t y = 48 + 16 * row;
        EXPECT_NE(std::find(calls.begin(), calls.end(), IconCall { art_data_0215875c_u8[0], 24, y }), calls.end());
        EXPECT_EQ(text_at_row(y).x, 40);
        EXPECT_EQ(text_at_row(y).text, std::to_string(row + 1) + "  No map here");
    }
}

// The guide's "more" cursor after its message blinks in a 46-frame cycle, showing in its first three frames: the
// no-data message, typed out and past its cursor delay, at frames 46k + m. The cursor (6 x 4, then 4 and 2 pixels
// below) stands at x = the text's width rounded down to 8, plus 64, y 160.
TEST_F(DesignDrawTest, TheMoreCursorShowsThreeFramesOfEach46)
{
    texts_.room[18] = "No map.";
    use_texts();
    own_map();
    design_screen.design_no_data = 1;
    design_screen.design_no_data_frame = 1000;
    const int32_t x = Text_GetPrintWidth("No map.") / 8 * 8 + 64;
    for (const uint32_t m : { 0u, 1u, 2u, 3u, 4u, 23u, 45u }) {
        SCOPED_TRACE(m);
        doubles().frame = 46 * 24 + m - 1; // draw() draws the next frame
        draw();
        uint32_t ink = 0;
        for (int32_t y = 160; y < 166; ++y)
            for (int32_t column = x; column < x + 6; ++column)
                ink += lower_[y * 256 + column] == kDesignGuideInk ? 1 : 0;
        EXPECT_EQ(ink, m < 3 ? 30u : 0u);
    }
}

TEST_F(DesignDrawTest, TheStatusLineHidesUnsavedChanges)
{
    own_map();
    design_room.design_status = kDesignUnsaved;
    draw(30);
    const std::vector<uint32_t> hidden = lower_;
    design_room.design_status = kDesignMapSaved;
    draw();
    EXPECT_NE(std::vector<uint32_t>(hidden.begin() + 168 * 256, hidden.end()),
        std::vector<uint32_t>(lower_.begin() + 168 * 256, lower_.end()));
    EXPECT_EQ(std::vector<uint32_t>(hidden.begin(), hidden.begin() + 160 * 256),
        std::vector<uint32_t>(lower_.begin(), lower_.begin() + 160 * 256));
}

// Texts drawn within a width are cut to their longest beginning that fits: the name being entered at (96, 8) within
// 64 pixels, the status line at (8, 173) within 240; a text that fits shows whole.
TEST_F(DesignDrawTest, TextsWithinAWidthAreCutToTheirLongestBeginningThatFits)
{
    struct Case {
        const char* name;
        bool entry; // the name entry, else the status line
        const char* text;
        int32_t x, y, width;
        bool cut; // wider than its width
    };
    static const std::string kLongStatus(60, 'W');
    const Case cases[] = {
        { "long name", true, "WWWWWWWWWWWWWWWW", 96, 8, 64, true },
        { "short name", true, "Ridge", 96, 8, 64, false },
        { "long status", false, kLongStatus.c_str(), 8, 173, 240, true },
        { "short status", false, kDesignMapSaved, 8, 173, 240, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string full(c.text);
        if (c.entry) {
            attach({ "..", ".." }, kDesignKindNew, 0, 0);
            design_name_open();
            std::strcpy(design_guide.design_name_edit, c.text);
            design_guide.design_name_intro = 0;
            doubles().frame = design_guide.design_name_frame + 40;
        } else {
            own_map();
            design_room.design_retail = kDesignKindOwn;
            design_room.design_panel = kDesignPanelNone;
            design_room.design_status = c.text;
        }
        text_calls().clear();
        draw();
        TextCall shown { -1, -1, "" };
        for (const TextCall& call : text_calls())
            if (call.x == c.x && call.y == c.y)
                shown = call;
        ASSERT_EQ(shown.x, c.x) << "no text at its place";
        const bool fits = Text_GetPrintWidth(c.text) <= c.width;
        ASSERT_EQ(fits, !c.cut);
        if (fits) {
            EXPECT_EQ(shown.text, full);
            continue;
        }
        ASSERT_FALSE(shown.text.empty());
        EXPECT_EQ(full.compare(0, shown.text.size(), shown.text), 0) << shown.text;
        EXPECT_LE(Text_GetPrintWidth(shown.text.c_str()), c.width) << shown.text;
        EXPECT_GT(Text_GetPrintWidth(full.substr(0, shown.text.size() + 1).c_str()), c.width) << shown.text;
    }
    design_room.design_panel = kDesignPanelNone;
}

// Every list shows the back button, 32 x 16 at (112, 0): the back tab of the common controls, control cells 56..63
// four across and two down (cell 56 + k at (112 + 8 (k mod 4), 8 (k / 4))).
TEST_F(DesignDrawTest, EveryListShowsTheBackButton)
{
    std::vector<CornerCall> backTab;
    for (int32_t k = 0; k < 8; ++k)
        backTab.push_back(CornerCall { static_cast<uint32_t>(56 + k), 112 + 8 * (k % 4), 8 * (k / 4) });
    for (const uint32_t kind : { kDesignKindOwn, kDesignKindRetail }) {
        SCOPED_TRACE(kind);
        if (kind == kDesignKindOwn)
            own_map();
        else
            attach({ "..MM..~~", ".1..C.~~", "....2.~~", "..FF..~~" }, kDesignKindRetail, 2, 1);
        for (const uint32_t panel : { kDesignPanelMenu, kDesignPanelFile, kDesignPanelFill }) {
            SCOPED_TRACE(panel);
            design_set_panel(panel, 0);
            corner_calls().clear();
            draw();
            std::vector<CornerCall> tab;
            for (const CornerCall& call : corner_calls())
                if (call.n >= 56 && call.n < 64)
                    tab.push_back(call);
            EXPECT_EQ(tab, backTab);
        }
    }
}

// The load's black corners: before the action two grow from the top-left and bottom-right corners, w =
// Math_Ease(4, 0, 256, t, 352) and h = Math_Ease(4, 0, 192, t, 352) with t = 25 a frame from the third frame; from 20
// frames after the action two shrink towards the top-right and bottom-left corners, w = Math_Ease(1, 256, 0, t, 352)
// and h = Math_Ease(1, 192, 0, t, 352) with t = 25 a frame again.
TEST_F(DesignDrawTest, TheLoadsCornersGrowAndShrinkAlongTheirEasing)
{
    struct Case {
        uint32_t age;
        int32_t w, h;
        bool growing;
    };
    const Case cases[] = {
        { 0, 0, 0, true },
        // t = 100: 256 - 256 x 252^2 / 352^2 = 256 - 131 = 125; 192 - 192 x 252^2 / 352^2 = 192 - 98 = 94.
        { 6, 125, 94, true },
        // t = 250: 256 - 256 x 102^2 / 352^2 = 256 - 21 = 235; 192 - 16 = 176.
        { 12, 235, 176, true },
        // The action (at 18) and the 20 frames after it: black all over.
        { 30, 256, 192, true },
        // t = 150: 256 - 256 x 150^2 / 352^2 = 256 - 46 = 210; 192 - 34 = 158.
        { 44, 210, 158, false },
        // t = 300: 256 - 185 = 71; 192 - 139 = 53.
        { 50, 71, 53, false },
    };
    own_map();
    // The reference: the canvas double shades its cells (x 0..127, y 32..127), never black.
    draw();
    const std::vector<uint32_t> plain = lower_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        design_screen.design_transition = kTransitionLoad;
        design_panels.design_transition_delay = 18;
        design_panels.design_transition_applied = 1; // the load itself is not under test
        design_screen.design_transition_frame = doubles().frame + 1 - c.age;
        ++doubles().frame;
        ASSERT_EQ(design_draw(lower_.data(), 0), 0);
        uint32_t wrong = 0;
        for (int32_t y = 32; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x) {
                ASSERT_NE(plain[y * 256 + x], 0xFF000000u);
                const bool black = c.growing ? (x < c.w && y < c.h) || (x >= 256 - c.w && y >= 192 - c.h)
                                             : (x >= 256 - c.w && y < c.h) || (x < c.w && y >= 192 - c.h);
                const uint32_t want = black ? 0xFF000000u : plain[y * 256 + x];
                wrong += lower_[y * 256 + x] != want ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(DesignDrawTest, TheGuideTypesItsPageInItsBox)
{
    own_map();
    design_guide.design_intro = 1;
    design_guide.design_guide_count = 1;
    std::strcpy(design_guide.design_guide_text[0][0], "Welcome to the Design Room.");
    std::strcpy(design_guide.design_guide_text[0][1], "Draw a map of your own.");
    design_guide.design_guide_frame = 42;
    doubles().frame = 42 + 2 * 60;
    draw();
    expect_golden(lower_, "guide_lower");
}

TEST_F(DesignDrawTest, TheRoomMenuOfADraftMatchesItsGolden)
{
    attach({ "..MM..~~", ".1..C.~~", "....2.~~", "..FF..~~" }, kDesignKindRetail, 2, 1);
    draft()[kDesignRecordUnits + 9] = 1;
    draft()[kDesignRecordUnits + 20] = 0x40 | 2;
    design_room.design_status = kDesignRetailDraftLoaded;
    design_set_panel(kDesignPanelMenu, 2);
    draw();
    expect_golden(lower_, "menu_record_lower");
    EXPECT_EQ(canvas().width, 8);
    EXPECT_EQ(canvas().height, 4);
    EXPECT_EQ(canvas().attributes[1 * 8 + 1], 8u | 1u << 5);
}

TEST_F(DesignDrawTest, TheUnitPaletteOfTheOwnMapMatchesItsGolden)
{
    own_map();
    design_set_panel(kDesignPanelUnits, 9);
    draw(12);
    expect_golden(lower_, "units_own_lower");
}

// A save asked for slot 1 of a draft kind whose slot holds a valid draft: the upper screen previews that draft.
TEST_F(DesignDrawTest, TheSaveDialogPreviewsTheSlot)
{
    kit::TempDir dir("design-draw");
    kit::ScopedEnv env("KEST_DESIGN_DIR", dir.path().c_str());
    kit::ScopedEnv format("KEST_SAVE_FORMAT", nullptr);
    attach({ "~~~~~~", "~.1.2~", "~~~~~~" }, kDesignKindNew, 1, 1);
    std::memcpy(draft() + kDesignRecordName, "Islet", 5);
    design_save();
    ASSERT_STREQ(design_room.design_status, kDesignMapSaved);
    design_room.design_status = kDesignMapSaved;
    design_set_panel(kDesignPanelSave, 0);
    design_panel_confirm();
    ASSERT_EQ(design_room.design_panel, kDesignPanelConfirm);
    design_guide.design_confirm_forced = 1;
    doubles().frame = design_guide.design_confirm_frame + 20;
    draw();
    expect_golden(lower_, "save_dialog_lower");
    expect_golden(upper_, "save_preview_upper");
}

// The miniature's colours: colour n of the map-preview palette, colour n of an army's unit palette.
uint32_t preview_colour(uint32_t n)
{
    return bgr555_scaled(art_data_02149280_u16[n]);
}
uint32_t army_colour(uint32_t army, uint32_t n)
{
    return bgr555_scaled(bgr555_entry(gArmyPalettes + 32 * (army - 1), n));
}

// The miniatures draw each cell as the map-preview tile of its kind, an owned cell the tile of its army after it, and
// each unit as the preview's unit mark in its army's unit colours. The kit's preview gives kind k tile k (k < 24),
// tile t the colour 1 + t % 14 with its last row and column in colour 15, and its unit mark a 2 x 2 block of colour 3
// at (1, 1) with a pixel of colour 1 at (3, 2). A draft "1.C2" whose players have armies 3 and 5, a unit of player 2
// on its plain: the HQ of player 1 is tile 8 + 3 (colour 12, not tile 9 of owner 1), the plain tile 1 (colour 2),
// the neutral city tile 6 (colour 7), the HQ of player 2 tile 8 + 5 (colour 14). The own map's HQ of army 1 at (1, 1)
// is tile 9 (colour 10), its plain at (2, 2) carries a unit of army 1 and its sea at (12, 0) is tile 7 (colour 8).
TEST_F(DesignDrawTest, TheMiniaturesDrawPreviewTilesAndUnitMarksInTheArmiesColours)
{
    struct Cell {
        int32_t column, row;
        uint32_t colour; // of the preview palette at the cell's top-left pixel
        uint32_t unit_army; // 0: no unit
    };
    struct Case {
        const char* name;
        bool own;
        bool preview; // the save list's slot preview, else the overview
        int32_t left, top; // the miniature's top-left corner
        std::vector<Cell> cells;
    };
    const std::vector<Case> cases = {
        // 4 x 1 cells centred at (128, 106) and at (72, 64).
        { "slot preview", false, true, 120, 104, { { 0, 0, 12, 0 }, { 1, 0, 2, 5 }, { 2, 0, 7, 0 }, { 3, 0, 14, 0 } } },
        { "overview of the draft", false, false, 64, 62,
            { { 0, 0, 12, 0 }, { 1, 0, 2, 5 }, { 2, 0, 7, 0 }, { 3, 0, 14, 0 } } },
        // 16 x 12 cells centred at (72, 64).
        { "overview of the own map", true, false, 40, 40, { { 1, 1, 10, 0 }, { 2, 2, 2, 1 }, { 12, 0, 8, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> record = design_test::record_from({ "1.C2" });
        record[kDesignRecordArmies] = 3;
        record[kDesignRecordArmies + 1] = 5;
        record[kDesignRecordUnits + 1] = 0x40 | 1;
        if (c.own) {
            own_map();
            design_room.design_retail = kDesignKindOwn;
            design_room.design_panel = kDesignPanelNone;
        } else {
            std::memcpy(draft(), record.data(), kDesignRecordSize);
            design_room.design_retail_map = draft();
            design_room.design_retail = kDesignKindNew;
            design_room.design_panel = c.preview ? kDesignPanelSave : kDesignPanelNone;
            design_guide.design_panel_selection = 0;
            design_slots.present[0] = 1;
            design_slots.valid[0] = 1;
            std::memcpy(design_slots.records[0], record.data(), kDesignRecordSize);
            if (c.preview)
                draft()[kDesignRecordWidth] = 1; // the draft being edited is not what the preview shows
        }
        draw();
        for (const Cell& cell : c.cells) {
            SCOPED_TRACE(testing::Message() << "cell " << cell.column << ", " << cell.row);
            const int32_t x = c.left + 4 * cell.column;
            const int32_t y = c.top + 4 * cell.row;
            const auto at = [&](int32_t px, int32_t py) { return upper_[(y + py) * 256 + x + px]; };
            EXPECT_EQ(at(0, 0), preview_colour(cell.colour));
            EXPECT_EQ(at(3, 3), preview_colour(15));
            if (cell.unit_army == 0) {
                EXPECT_EQ(at(1, 1), preview_colour(cell.colour));
                continue;
            }
            EXPECT_EQ(at(1, 1), army_colour(cell.unit_army, 3));
            EXPECT_EQ(at(2, 2), army_colour(cell.unit_army, 3));
            EXPECT_EQ(at(3, 2), army_colour(cell.unit_army, 1));
            EXPECT_EQ(at(3, 1), preview_colour(15)) << "outside the mark";
        }
    }
}

// The places at which the popup frame's top-left cell was drawn (the windows of a frame).
std::vector<std::pair<int32_t, int32_t>>& frame_corners()
{
    static std::vector<std::pair<int32_t, int32_t>> corners;
    return corners;
}

// The palettes' buttons. Own map: an infantry icon in each army's colours at x 32k + 67, y 166, and a window of 4 x 3
// cells over the chosen army's button (x 60 + 32k, y 164). Record kinds: the unit palette's army buttons (players
// 1..player count at (210, 110), (234, 110), (210, 134), (234, 134)) and the terrain palette's owner buttons (owner 0
// at (216, 118), owners 1..player count at (200, 102), (232, 102), (200, 134), (232, 134)) are the button art's
// pictures of their owners (the kit's picture p a framed block of colour 2 + p of the object palette); the chosen one
// has a window of 3 x 3 cells 4 pixels around it. A draft of three players.
TEST_F(DesignDrawTest, ThePalettesButtonsShowTheirArtAndFrameTheChosenOne)
{
    hooks_.popup_frame_cell = [](uint32_t* pixels, uint32_t number, int32_t x, int32_t y) {
        if (number == 1)
            frame_corners().emplace_back(x, y);
        popup_frame_cell(pixels, number, x, y);
    };
    hooks_.menu_unit_icon = [](uint32_t* pixels, uint32_t player, uint32_t type, int32_t x, int32_t y, uint32_t army) {
        if (y == 166)
            icon_calls().push_back(IconCall { static_cast<int32_t>(type * 100 + army), x, y });
        menu_unit_icon(pixels, player, type, x, y, army);
    };
    design_install_hooks(&hooks_);
    const kit::Bytes palette = kit::read_file(port_files_root() + "/mapedit/001");
    ASSERT_EQ(palette.size(), kDesignObjectPaletteBytes);
    const auto object_colour = [&](uint32_t n) { return bgr555_scaled(bgr555_entry(palette.data(), n)); };
    const auto has_corner = [](int32_t x, int32_t y) {
        return std::find(frame_corners().begin(), frame_corners().end(), std::make_pair(x, y)) != frame_corners().end();
    };
    const auto draw_palette = [&](uint32_t panel) {
        design_draw_reset(); // windows are drawn anew, not copied from an earlier frame
        frame_corners().clear();
        icon_calls().clear();
        design_set_panel(panel, 1);
        draw(12);
    };

    own_map();
    for (const uint32_t chosen : { 0u, 1u }) {
        SCOPED_TRACE(testing::Message() << "own army " << chosen);
        design_room.design_army = chosen;
        draw_palette(kDesignPanelUnits);
        for (int32_t k = 0; k < 2; ++k) {
            const IconCall infantry { 100 + k, 32 * k + 67, 166 }; // type 1, army index k
            EXPECT_NE(std::find(icon_calls().begin(), icon_calls().end(), infantry), icon_calls().end()) << k;
            EXPECT_EQ(has_corner(60 + 32 * k, 164), static_cast<uint32_t>(k) == chosen) << k;
        }
    }

    attach({ "1.C2", "...." }, kDesignKindRetail, 0, 0);
    draft()[kDesignRecordPlayers] = 3;
    draft()[kDesignRecordArmies + 2] = 4;
    struct Button {
        int32_t x, y;
        uint32_t picture;
        bool shown;
    };
    const Button armyButtons[] = {
        { 210, 110, 1, true }, { 234, 110, 2, true }, { 210, 134, 3, true },
        { 234, 134, 4, false }, // beyond the player count
    };
    const Button ownerButtons[] = {
        { 216, 118, 0, true },
        { 200, 102, 1, true },
        { 232, 102, 2, true },
        { 200, 134, 3, true },
        { 232, 134, 4, false },
    };
    const struct {
        const char* name;
        uint32_t panel;
        const Button* buttons;
        uint32_t count;
        uint32_t* chosen;
    } palettes[] = {
        { "army buttons", kDesignPanelUnits, armyButtons, 4, &design_room.design_army },
        { "owner buttons", kDesignPanelTerrain, ownerButtons, 5, &design_room.design_terrain_owner },
    };
    for (const auto& p : palettes) {
        SCOPED_TRACE(p.name);
        for (const uint32_t chosen : { 0u, 2u }) {
            SCOPED_TRACE(testing::Message() << "chosen " << chosen);
            *p.chosen = chosen;
            draw_palette(p.panel);
            for (uint32_t k = 0; k < p.count; ++k) {
                const Button& b = p.buttons[k];
                SCOPED_TRACE(testing::Message() << "button " << k);
                const uint32_t middle = lower_[(b.y + 8) * 256 + b.x + 8];
                const uint32_t edge = lower_[b.y * 256 + b.x];
                if (b.shown) {
                    EXPECT_EQ(middle, object_colour(2 + b.picture));
                    EXPECT_EQ(edge, object_colour(1));
                } else {
                    EXPECT_NE(middle, object_colour(2 + b.picture));
                }
                EXPECT_EQ(has_corner(b.x - 4, b.y - 4), b.shown && k == chosen);
            }
        }
    }
    design_room.design_army = 0;
    design_room.design_terrain_owner = 1;
}

TEST_F(DesignDrawTest, TheNameEntryMatchesItsGolden)
{
    attach({ "..", ".." }, kDesignKindNew, 0, 0);
    std::memcpy(draft() + kDesignRecordName, "Ridge", 5);
    design_name_open();
    design_guide.design_name_intro = 0;
    design_guide.design_name_cursor = 17;
    design_guide.design_name_message = kNameFull;
    doubles().frame = design_guide.design_name_frame + 40;
    draw();
    expect_golden(lower_, "name_entry_lower");
}

// The army change turns the entries like cards: in its fourth frame each is squeezed to 112/256 of its width about
// its own centre line.
TEST_F(DesignDrawTest, TheArmyChangeSqueezesTheUnitEntries)
{
    own_map();
    design_set_panel(kDesignPanelUnits, 9);
    draw(12);
    const std::vector<uint32_t> still = lower_;
    design_screen.design_transition = kTransitionArmy;
    design_screen.design_transition_frame = doubles().frame + 1 - 3;
    draw();
    EXPECT_NE(still, lower_);
    expect_golden(lower_, "units_turning_lower");
}

TEST_F(DesignDrawTest, TheHelpsSecondPageShowsItsIcons)
{
    own_map();
    design_set_panel(kDesignPanelHelp, 0);
    design_panels.design_help_page = 1;
    draw();
    expect_golden(lower_, "help_second_lower");
}

// The terrain palettes show each brush as its cell's picture (overhang above ground, from the land tiles) on a dark
// entry: the own map's eighteen brushes (the owned ones in their army's codes), and a draft's with owner 1, where
// the owned brushes take owner 1's codes and the unselectable ones are left out.
TEST_F(DesignDrawTest, TheTerrainPalettesMatchTheirGoldens)
{
    own_map();
    design_set_panel(kDesignPanelTerrain, 7);
    draw(12);
    expect_golden(lower_, "terrain_own_lower");
    attach({ "..MM..~~", ".1..C.~~", "....2.~~", "..FF..~~" }, kDesignKindRetail, 2, 1);
    design_room.design_terrain_owner = 1;
    design_set_panel(kDesignPanelTerrain, 12);
    draw(12);
    expect_golden(lower_, "terrain_record_lower");
}

// The name entry on the front end's map wallpaper with its button and caret cells; without its art (a file
// missing) the same entry draws plain frames: the wallpaper stays, the buttons and the caret change.
TEST_F(DesignDrawTest, TheNameEntryDrawsPlainFramesWithoutItsArt)
{
    attach({ "..", ".." }, kDesignKindNew, 0, 0);
    std::memcpy(draft() + kDesignRecordName, "Ridge", 5);
    design_name_open();
    design_guide.design_name_intro = 0;
    doubles().frame = design_guide.design_name_frame + 40;
    draw();
    const std::vector<uint32_t> withArt = lower_;
    kit::TempDir dir("design-name-art");
    kit::RomTree tree = room_tree(dir.path());
    const std::string land = std::string(battle_art.land_tiles[0]).substr(1);
    const std::string palette = std::string(battle_art.land_bg_pal[0]).substr(1);
    tree.add_raw(land, kit::read_file(kit::BattleData::folder().files_dir() + "/" + land));
    tree.add_raw(palette, kit::read_file(kit::BattleData::folder().files_dir() + "/" + palette));
    std::remove(tree.path("quillsen/057").c_str());
    kit::ScopedEnv files("KEST_FILES", dir.path().c_str());
    design_draw_reset();
    ASSERT_EQ(design_draw(lower_.data(), 0), 0);
    // The caret sits after the name at y 8..23; the buttons at y 124..139 around x 42, 122 and 210.
    const auto band = [](const std::vector<uint32_t>& pixels, int32_t top, int32_t bottom) {
        return std::vector<uint32_t>(pixels.begin() + top * 256, pixels.begin() + bottom * 256);
    };
    EXPECT_NE(band(withArt, 8, 24), band(lower_, 8, 24));
    EXPECT_NE(band(withArt, 124, 140), band(lower_, 124, 140));
    EXPECT_EQ(band(withArt, 176, 192), band(lower_, 176, 192)) << "the wallpaper below the frame";
    design_draw_reset();
}

// Terrain art that is missing or not of its exact size fails the lower draw with its line.
struct TerrainArtCase {
    const char* name;
    uint32_t tile_bytes; // 0: the tiles file is missing
    uint32_t palette_bytes;
};

const TerrainArtCase kTerrainArtCases[] = {
    { "TilesMissing", 0, kDesignTerrainPaletteBytes },
    { "TilesShort", kDesignTerrainTileBytes - 32, kDesignTerrainPaletteBytes },
    { "PaletteOfTheBattleViewOnly", kDesignTerrainTileBytes, 192 },
    { "PaletteLong", kDesignTerrainTileBytes, kDesignTerrainPaletteBytes + 2 },
};

class DesignTerrainArt : public DesignDrawTest, public kest_test::TableRow<TerrainArtCase> { };

KEST_TABLE_TEST(DesignTerrainArt, FailsTheLowerDrawWithItsLine)
{
    const TerrainArtCase& c = table_row();
    kit::TempDir dir("design-terrain-art");
    kit::RomTree tree = room_tree(dir.path());
    const std::string land = std::string(battle_art.land_tiles[0]).substr(1);
    const std::string palette = std::string(battle_art.land_bg_pal[0]).substr(1);
    if (c.tile_bytes != 0)
        tree.add_lz77(land, kit::Bytes(c.tile_bytes, 0x11));
    tree.add_raw(palette, kit::Bytes(c.palette_bytes, 0x22));
    kit::ScopedEnv files("KEST_FILES", dir.path().c_str());
    const std::string log = dir.path() + "/design.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    design_draw_reset();
    own_map();
    EXPECT_EQ(design_draw(lower_.data(), 0), -1);
    port_diagnostic_close();
    const std::string lines = kit::read_text(log);
    EXPECT_NE(lines.find("Design Room: failed to load terrain graphics\n"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("first lower draw completed"), std::string::npos) << lines;
    design_draw_reset();
}

KEST_TABLE(Art, DesignTerrainArt, kest_test::table_rows(kTerrainArtCases), design_test::CaseName {});

TEST_F(DesignDrawTest, MissingToolbarArtFailsTheDrawWithItsLine)
{
    design_draw_reset();
    kit::TempDir dir("design-draw-art");
    kit::ScopedEnv files("KEST_FILES", dir.path().c_str());
    EXPECT_EQ(design_draw(lower_.data(), 0), -1);
    EXPECT_EQ(design_draw(upper_.data(), 1), -1);
    design_draw_reset();
}

// Without the toolbar pictures alone (the wallpaper, the land's terrain art and the rest of the room's art all there)
// both screens fail on every frame, each logging the interface line, and neither completes a first draw.
TEST_F(DesignDrawTest, MissingToolbarPicturesFailBothScreensOnEveryFrame)
{
    kit::TempDir dir("design-toolbar-art");
    kit::RomTree tree = room_tree(dir.path());
    const std::string land = std::string(battle_art.land_tiles[0]).substr(1);
    const std::string palette = std::string(battle_art.land_bg_pal[0]).substr(1);
    tree.add_raw(land, kit::read_file(kit::BattleData::folder().files_dir() + "/" + land));
    tree.add_raw(palette, kit::read_file(kit::BattleData::folder().files_dir() + "/" + palette));
    std::remove(tree.path("mapedit/000").c_str());
    kit::ScopedEnv files("KEST_FILES", dir.path().c_str());
    const std::string log = dir.path() + "/design.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    design_draw_reset();
    own_map();
    for (uint32_t frame = 0; frame < 3; ++frame) {
        ++doubles().frame;
        EXPECT_EQ(design_draw(lower_.data(), 0), -1);
        EXPECT_EQ(design_draw(upper_.data(), 1), -1);
    }
    port_diagnostic_close();
    const std::string lines = kit::read_text(log);
    uint32_t failures = 0;
    for (size_t at = lines.find("Design Room: failed to load interface graphics\n"); at != std::string::npos;
         at = lines.find("Design Room: failed to load interface graphics\n", at + 1))
        ++failures;
    EXPECT_EQ(failures, 6u) << lines;
    EXPECT_EQ(lines.find("draw completed"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("upper background"), std::string::npos) << lines;
    design_draw_reset();
}

} // namespace
} // namespace design_draw_test
