#include "tools/fixture_kit/menu_art_writer.h"

#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/kit_font.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/presentation_writer.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace kit {

namespace {

constexpr uint32_t kCell = 32;
// Popup palette indexes of the invented cells.
constexpr uint8_t kOutline = 1;
constexpr uint8_t kFillOdd = 2;
constexpr uint8_t kFillEven = 3;
constexpr uint8_t kControlInk = 1;
constexpr uint8_t kControlFill = 2;
constexpr uint8_t kControlTab = 3;

// A frame cell: the fill, and an outline two pixels wide on the named sides.
void frame_cell(Bytes& cells, uint32_t cell, uint8_t fill, bool top, bool bottom, bool left, bool right)
{
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            bool edge = (top && y < 2) || (bottom && y > 5) || (left && x < 2) || (right && x > 5);
            put_tile_pixel(cells, cell, x, y, edge ? kOutline : fill);
        }
}

// A cursor bracket: an L of ink in one corner of the cell.
void bracket(Bytes& cells, uint32_t cell, bool rightSide, bool lowSide)
{
    for (uint32_t i = 0; i < 6; ++i) {
        uint32_t along = rightSide ? 7 - i : i;
        uint32_t edgeY = lowSide ? 7 : 0;
        uint32_t edgeX = rightSide ? 7 : 0;
        put_tile_pixel(cells, cell, along, edgeY, kControlInk);
        put_tile_pixel(cells, cell, edgeX, lowSide ? 7 - i : i, kControlInk);
    }
}

// A background of 32 x 24 frame cells: a frame around the whole screen with alternating fill rows, and a band of
// edge cells across row `band`.
Bytes background(uint32_t band)
{
    ByteWriter w;
    for (uint32_t row = 0; row < 24; ++row)
        for (uint32_t column = 0; column < 32; ++column) {
            uint32_t cell = (row & 1) != 0 ? 5 : 10;
            if (row == 0 || row == band)
                cell = column == 0 ? 1 : column == 31 ? 3 : 2;
            else if (row == 23)
                cell = column == 0 ? 7 : column == 31 ? 9 : 8;
            else if (column == 0)
                cell = 4;
            else if (column == 31)
                cell = 6;
            uint32_t flips = (row == band && column == 31) ? 0x400 : 0; // the band's right end mirrored
            w.u16(cell | flips);
        }
    return w.take();
}

Bytes palette_bytes(const uint16_t (&colours)[16])
{
    ByteWriter w;
    for (uint16_t colour : colours)
        w.u16(colour);
    return w.take();
}

} // namespace

// NOLINTNEXTLINE(readability-function-size): the menu art drawn piece after piece (frame cells, palette, controls).
BattleMenuArt::BattleMenuArt()
    : frame(kFrameBytes, 0)
    , controls(kControlBytes, 0)
{
    frame_cell(frame, 1, kFillOdd, true, false, true, false);
    frame_cell(frame, 2, kFillOdd, true, false, false, false);
    frame_cell(frame, 3, kFillOdd, true, false, false, true);
    frame_cell(frame, 4, kFillOdd, false, false, true, false);
    frame_cell(frame, 5, kFillOdd, false, false, false, false);
    frame_cell(frame, 6, kFillOdd, false, false, false, true);
    frame_cell(frame, 7, kFillEven, false, true, true, false);
    frame_cell(frame, 8, kFillEven, false, true, false, false);
    frame_cell(frame, 9, kFillEven, false, true, false, true);
    frame_cell(frame, 10, kFillEven, false, false, false, false);

    const uint16_t colours[16] = { 0, pack_bgr555(3, 4, 10), pack_bgr555(29, 29, 24), pack_bgr555(26, 27, 22),
        pack_bgr555(20, 4, 4), pack_bgr555(4, 20, 4), pack_bgr555(4, 4, 20), pack_bgr555(20, 20, 4),
        pack_bgr555(20, 4, 20), pack_bgr555(4, 20, 20), pack_bgr555(2, 3, 6), pack_bgr555(12, 12, 12),
        pack_bgr555(18, 18, 18), pack_bgr555(31, 0, 0), pack_bgr555(0, 31, 0), pack_bgr555(0, 0, 31) };
    for (uint32_t i = 0; i < 16; ++i)
        palette[i] = colours[i];

    bracket(controls, 8, false, false);
    bracket(controls, 10, true, false);
    bracket(controls, 12, false, true);
    bracket(controls, 14, true, true);
    for (uint32_t k = 0; k < 16; ++k)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                bool edge
                    = (k < 4 && y == 0) || (k >= 12 && y == 7) || (k % 4 == 0 && x == 0) || (k % 4 == 3 && x == 7);
                put_tile_pixel(controls, 16 + k, x, y, edge ? kControlInk : kControlFill);
            }
    for (uint32_t k = 0; k < 8; ++k)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                put_tile_pixel(
                    controls, 56 + k, x, y, (k < 4 && y == 0) || (k >= 4 && y == 7) ? kControlInk : kControlTab);
    // The confirm button (tiles 32..47, the A prompt of the screens): a ringed disc.
    for (uint32_t k = 0; k < 16; ++k)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                const int32_t dx = static_cast<int32_t>(k % 4 * 8 + x) - 16;
                const int32_t dy = static_cast<int32_t>(k / 4 * 8 + y) - 16;
                const int32_t d = dx * dx + dy * dy;
                put_tile_pixel(controls, 32 + k, x, y, d < 11 * 11 ? kControlTab : (d < 14 * 14 ? kControlInk : 0));
            }
    const uint16_t control_colours[16] = { 0, pack_bgr555(31, 31, 31), pack_bgr555(8, 16, 28), pack_bgr555(28, 16, 8),
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (uint32_t i = 0; i < 16; ++i)
        control_palette[i] = control_colours[i];

    roster_map = background(7);
    situation_map = background(9);

    type_order[0] = 0;
    for (int8_t i = 1; i <= 26; ++i)
        type_order[i] = i;

    texts = {
        // Field menu.
        { 0xc0000057, "Deploy" },
        { 0xc000003a, "CO" },
        { 0xc0000033, "Intel" },
        { 0xc0000034, "Power" },
        { 0xc0000055, "Super" },
        { 0xc000005e, "Tag" },
        { 0xc0000036, "Options" },
        { 0xc0000035, "Save" },
        { 0xc000005f, "Change" },
        { 0xc0000060, "Swap" },
        { 0xc0000056, "Start" },
        { 0xc0000037, "End" },
        // Command menu.
        { 0xc0000051, "Wait" },
        { 0xc0000048, "Fire" },
        { 0xc0000049, "Fire" },
        { 0xc000004c, "Load" },
        { 0xc0000050, "Supply" },
        { 0xc0000052, "Dive" },
        { 0xc0000053, "Surface" },
        { 0xc000004d, "Drop\n\x11" },
        { 0xc000004e, "Drop\n\x12" },
        { 0xc000004a, "Capture" },
        { 0xc000004f, "Join" },
        { 0xc0000061, "Repair" },
        { 0xc0000059, "Send" },
        { 0xc0000054, "Launch" },
        { 0xc000005b, "Hide" },
        { 0xc000005c, "Appear" },
        // Intelligence and options.
        { 0xc0000039, "Status" },
        { 0xc0000038, "Terms" },
        { 0xc0000058, "Hint" },
        { 0xc0000032, "Units" },
        { 0xc000003b, "Rules" },
        { 0xc0000067, "Auto off" },
        { 0xc0000066, "Auto on" },
        { 0xc0000043, "Delete" },
        { 0xc0000044, "Yield" },
        { 0xc000003c, "Music on" },
        { 0xc000003d, "Music off" },
        { 0xc0000042, "Anim 0" },
        { 0xc000003e, "Anim 1" },
        { 0xc000003f, "Anim 2" },
        { 0xc0000040, "Anim 3" },
        { 0xc0000041, "Anim 4" },
        { 0xc0000045, "Leave" },
        // Help texts (two of them long enough to wrap) and questions.
        { 0xc00002ee, "Look at the COs of this battle." },
        { 0xc00002e7, "Intelligence." },
        { 0xc00002ea, "Change the battle settings." },
        { 0xc00002e9, "Save." },
        { 0xc00002eb, "End your turn." },
        { 0xc00002af, "Save this battle?" },
        { 0xc00002b0, "Overwrite the saved battle?" },
        { 0xc00002b8, "Leave this battle?" },
        { 0xc00002b6, "Yield?" },
        { 0xc00002b7, "Give up the run?" },
        { 0xc00002b2, "Saved." },
        // Situation page and roster.
        { 0xc00000ad, "Day" },
        // The result screen's statistics page.
        { 0x7a0001c3, "Units" },
        { 0x7a0001c4, "Funds spent" },
        { 0x7a0001c5, "Damage taken" },
        { 0x7a0001c6, "Units built" },
        { 0x7a0001c7, "Units lost" },
        { 0xc00000a3, "Built" },
        { 0xc00000a4, "Lost" },
        { 0xc00000a9, "Neutral" },
        { 0xc00000ae, "Income" },
        { 0xc00000b3, "Bases" },
        { 0xc00000b4, "Funds" },
        { 0xc00000b5, "Unit" },
        { 0xc00000b6, "HP" },
        { 0xc00000b7, "Fuel" },
        { 0xc00000b8, "Ammo" },
        { 0xc00000a8, "None" },
        { 0xc00000ac, "-" },
        { 0xc000002c, "Army" },
        { 0xc000002d, "Red" },
        { 0xc000002e, "Blue" },
    };
    // The main menu's mode heading and its help lines, 0x80000000 + n for n = 0..40.
    texts.emplace_back(0x7D00000Au, "Mode Select");
    for (uint32_t n = 0; n <= 40; ++n)
        texts.emplace_back(0x80000000u + n, "Menu help " + std::to_string(n) + ": choose with Z, back with X.");
    // The campaign slot page's line and the difficulty window's second row.
    texts.emplace_back(0x80000029u, "Mission");
    texts.emplace_back(0x8000002Bu, "Campaign");
    texts.emplace_back(0x8000002Cu, "(");
    texts.emplace_back(0x8000002Du, ")");
    texts.emplace_back(0x8000002Eu, "Ending");
    texts.emplace_back(0xC0000192u, "Hard Campaign");
    // The display screen's line on the upper screen and the names of its wallpapers that belong to no CO.
    texts.emplace_back(0x80000030u, "Pick a wallpaper");
    texts.emplace_back(0x80000031u, "Plain");
    texts.emplace_back(0x80000032u, "Top rank");
    texts.emplace_back(0x80000033u, "Relic I");
    texts.emplace_back(0x80000034u, "Relic II");
    // History: the medal line, some records' titles and descriptions.
    texts.emplace_back(0x7A000000u, "Medals");
    texts.emplace_back(0x7A000005u, "Play time");
    texts.emplace_back(0x7A000006u, "Battles");
    texts.emplace_back(0x7A000008u, "Wins");
    texts.emplace_back(0x7A000022u, "Beaten");
    texts.emplace_back(0x7A000033u, "The time you have played.");
    texts.emplace_back(0x7A000037u, "The battles you have fought.");
    texts.emplace_back(0x7A000038u, "Bronze: 500 battles fought.");
    // The Sound Room's track titles.
    for (uint32_t n = 0; n < 67; ++n)
        texts.emplace_back(0x45000000u + n, "Track " + std::to_string(n + 1));
}

void BattleMenuArt::write_rom(RomTree& tree) const
{
    tree.add_lz77(kFrameFile, frame)
        .add_raw(kPaletteFile, palette_bytes(palette))
        .add_lz77(kRosterFile, roster_map)
        .add_lz77(kSituationFile, situation_map);
}

void BattleMenuArt::put_fields(Bytes& field_payload) const
{
    Bytes packed = lz77_compress(controls);
    if (packed.size() > 1084)
        throw std::length_error("menu control cells do not fit their 1,084-byte block");
    FieldBuilder::put(field_payload, "art_data_ov000_022cf9b0_u8", packed);
    FieldBuilder::put(field_payload, "art_data_02138c68_u8", palette_bytes(control_palette));
    Bytes icons(36, 7); // every row icon code shows factory icon 7
    FieldBuilder::put(field_payload, "art_data_0215875c_u8", icons);
    Bytes order;
    for (int8_t type : type_order)
        order.push_back(static_cast<uint8_t>(type));
    FieldBuilder::put(field_payload, "art_data_ov000_022b3850_s8", order);
    // The selector skin's icon sizes ({width, height} in tiles per icon 0..335): the bank's icons 102..274 are 2 x 2
    // tiles, the digits 150..159 1 x 2, so that they fill the 672 tiles of the kit's icon bank exactly; the icon
    // palette a ramp.
    Bytes icon_sizes(672, 0);
    for (uint32_t icon = 102; icon < 275; ++icon) {
        icon_sizes[2 * icon] = static_cast<uint8_t>(icon >= 150 && icon <= 159 ? 1 : 2);
        icon_sizes[2 * icon + 1] = 2;
    }
    FieldBuilder::put(field_payload, "art_gIconSize_u8_2", icon_sizes);
    // The display screen's name boxes: entry i at column i / 11, row i mod 11 of a grid 72 pixels a column and 15 a
    // row from (12, 6).
    Bytes places(132, 0);
    for (uint32_t i = 0; i < 31; ++i) {
        places[4 * i] = static_cast<uint8_t>(12 + 72 * (i / 11));
        places[4 * i + 1] = static_cast<uint8_t>(6 + 15 * (i % 11));
    }
    FieldBuilder::put(field_payload, "art_data_ov005_0236a5a0_u8_4", places);
    uint16_t icon_colours[16] = {};
    for (uint32_t i = 1; i < 16; ++i)
        icon_colours[i] = pack_bgr555(31 - i, i * 2 % 32, 8 + i);
    FieldBuilder::put(field_payload, "art_data_02139288_u32", palette_bytes(icon_colours));
    // The mode letters' widths: 12 to 16 for A..Z, 10 for '*' and '-'.
    Bytes letter_widths(28, 10);
    for (uint32_t i = 0; i < 26; ++i)
        letter_widths[i] = static_cast<uint8_t>(12 + i % 5);
    FieldBuilder::put(field_payload, "art_data_02159814_u8", letter_widths);
    FieldBuilder::put(field_payload, "art_data_02167c74_u8", Bytes { '+', '-', 0, 0 });
    FieldBuilder::put(field_payload, "art_data_02167c78_u8", Bytes { '`', '-', 0, 0 });
    FieldBuilder::put(field_payload, "art_data_02167c84_u8", Bytes { '|', 0, 0, 0 });
    FieldBuilder::put(field_payload, "art_data_02167c7c_u8", Bytes { '|', '+', 0, 0 });
}

void put_ui_text(UiDataBuilder& ui, uint32_t id, const std::string& text)
{
    uint32_t bank = 0;
    while (bank + 1 < UiDataBuilder::kBanks && ui.first_id(bank) > id)
        ++bank;
    const uint32_t index = id & 0xFFFFFFu;
    if (ui.bank_size(bank) > index)
        throw std::logic_error("ui text id already taken: " + std::to_string(id));
    while (ui.bank_size(bank) < index)
        ui.add_text(bank, std::nullopt);
    ui.add_text(bank, text);
}

void BattleMenuArt::put_texts(UiDataBuilder& ui, PresentationWriter& presentation) const
{
    std::vector<std::pair<uint32_t, std::string>> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [id, text] : sorted)
        put_ui_text(ui, id, text);
    readable_font(ui);
    for (uint32_t type = 1; type <= 26; ++type) {
        uint32_t id = ui.add_text(kNameBank, "Unit " + std::to_string(type));
        presentation.unit_u32(type, 0, id);
    }
    // Unit icons: icon k (tiles 4k..4k+3 of the 136 unit icon tiles) is a round badge with k + 1 notches; every
    // colour slot and type points at icon type % 34; army palette rows 0..4 bright, rows 5..9 their grey forms.
    Bytes& tiles = presentation.record("data_021406f8");
    for (uint32_t icon = 0; icon < 34; ++icon)
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                int32_t dx = static_cast<int32_t>(2 * x) - 15;
                int32_t dy = static_cast<int32_t>(2 * y) - 15;
                int32_t d = dx * dx + dy * dy;
                uint8_t value = d > 225 ? 0 : d > 144 ? 1 : (y == 7 && x < 2 + icon % 12) ? 3 : 2;
                uint32_t tile = 4 * icon + (y / 8) * 2 + x / 8;
                uint8_t& byte = tiles[tile * kCell + (y % 8) * 4 + (x % 8) / 2];
                byte = (x & 1) != 0 ? static_cast<uint8_t>((byte & 0x0F) | value << 4)
                                    : static_cast<uint8_t>((byte & 0xF0) | value);
            }
    Bytes& icons = presentation.record("data_ov000_022f5d88");
    for (uint32_t index = 0; index < icons.size(); ++index)
        icons[index] = static_cast<uint8_t>((index % 27) % 34);
    // The CO pages' layer maps: every entry a tile of their tile sets (128 lower, 64 upper), palette 0.
    Bytes& lower = presentation.record("co_info_lower_map");
    for (uint32_t entry = 0; entry < lower.size() / 2; ++entry) {
        lower[2 * entry] = static_cast<uint8_t>(entry % 128);
        lower[2 * entry + 1] = 0;
    }
    Bytes& upper = presentation.record("co_info_upper_map");
    for (uint32_t entry = 0; entry < upper.size() / 2; ++entry) {
        upper[2 * entry] = static_cast<uint8_t>(entry % 64);
        upper[2 * entry + 1] = 0;
    }
    Bytes& frames = presentation.record("co_info_upper_frames");
    for (uint32_t army = 0; army < 5; ++army) {
        frames[28 * army] = 3; // columns 0..3, rows 0..2: 12 entries
        frames[28 * army + 1] = 2;
        for (uint32_t entry = 0; entry < 13; ++entry) {
            frames[28 * army + 2 + 2 * entry] = static_cast<uint8_t>(entry + army);
            frames[28 * army + 3 + 2 * entry] = 0;
        }
    }
    Bytes& palettes = presentation.record("gArmyPalettes");
    const uint16_t armies[5] = { pack_bgr555(31, 6, 4), pack_bgr555(4, 10, 31), pack_bgr555(30, 26, 2),
        pack_bgr555(4, 24, 6), pack_bgr555(16, 8, 24) };
    for (uint32_t row = 0; row < 10; ++row) {
        uint16_t main = armies[row % 5];
        if (row >= 5) {
            uint32_t grey = ((main & 31) + ((main >> 5) & 31) + ((main >> 10) & 31)) / 3;
            main = pack_bgr555(grey, grey, grey);
        }
        const uint16_t colours[4] = { 0, pack_bgr555(2, 2, 2), main, pack_bgr555(31, 31, 31) };
        for (uint32_t index = 0; index < 16; ++index) {
            uint16_t colour = index < 4 ? colours[index] : main;
            palettes[row * 32 + index * 2] = static_cast<uint8_t>(colour & 0xFF);
            palettes[row * 32 + index * 2 + 1] = static_cast<uint8_t>(colour >> 8);
        }
    }
}

} // namespace kit
