// The mission CO picker's two screens: the picker's art files, the lower screen's panel, grid, slots, cursors and
// buttons, the upper screen's portraits, skill strips and the miniature of the mission's map.
#include "game/campaign/campaign_art.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/co_experience.h"
#include "game/campaign/game_flags.h"
#include "game/campaign/skill_editor.h"
#include "game/campaign/skill_sets.h"
#include "game/rules/co_select.h"
#include "game/rules/map_load.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/map_preview.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/tiled_bg.h"
#include "platform/fs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The picker's art files.
constexpr const char* kPdrawTilesFile = "pelmar/res_syogunselect_lang_E";
constexpr const char* kPdrawResourceFile = "pelmar/res_syogunselect";
constexpr uint64_t kPdrawTileBytes = 4096;
constexpr uint64_t kPdrawResourceBytes = 1602;
constexpr uint64_t kPdrawObjBytes = 2048;
constexpr uint64_t kPdrawMapBytes = 1536;
constexpr uint32_t kPdrawObjPaletteAt = 516;
constexpr uint32_t kPdrawNormalMapAt = 548;
constexpr uint32_t kPdrawNormalMapLimit = 1054;
constexpr uint32_t kPdrawHardMapAt = 928;
constexpr uint32_t kPdrawHardMapLimit = 674;
constexpr uint32_t kPdrawPanelPalettesAt = 1308;
constexpr uint32_t kPdrawPanelPaletteBytes = 96;
constexpr uint32_t kPdrawPartnerBlockAt = 1404;
constexpr uint32_t kPdrawSoloBlockAt = 1520;
// The plate's two pieces and the slots' badges in the decoded object tiles.
constexpr uint32_t kPdrawPlateRightAt = 256;
constexpr uint32_t kPdrawBadgesAt = 384;
constexpr uint32_t kPdrawBadgeBytes = 128;
// The panel layer: 32 x 32 map entries.
constexpr uint32_t kPdrawPanelCells = 32;
constexpr uint32_t kPdrawPanelMapBytes = kPdrawPanelCells * kPdrawPanelCells * 2;
// The miniature: its cell tables, its window of 16 x 8 cells of 4 x 4 pixels at (96, 152).
constexpr const char* kPdrawCodesMission24 = "/bmap/002";
constexpr const char* kPdrawCodes = "/bmap/003";
constexpr uint32_t kPdrawCodeCount = 1024;
constexpr uint64_t kPdrawCodesFileLimit = 64 * 1024;
constexpr uint32_t kPdrawMiniCells = 1288;
constexpr uint32_t kPdrawMiniMaxSide = 40;
constexpr int32_t kPdrawMiniColumns = 16;
constexpr int32_t kPdrawMiniRows = 8;
constexpr int32_t kPdrawMiniX = 96;
constexpr int32_t kPdrawMiniY = 152;
constexpr uint32_t kPdrawHeadquarters = 8;
constexpr uint32_t kPdrawNoKey = 0xFFFFFFFFu;
// The units' marks: read from at most 256 records of the mission's predeployed-unit list, for the armies up to 4 and
// not for a unit whose flags byte has bit 3 set; shown while bit 5 of the front end's frame is set.
constexpr uint32_t kPdrawMiniUnitRecords = 256;
constexpr uint32_t kPdrawMiniUnitLastArmy = 4;
constexpr uint32_t kPdrawUnitFlagsByte = 3;
constexpr uint8_t kPdrawUnitUnmarked = 0x08;
constexpr uint32_t kPdrawUnitBlink = 0x20;
// Ids, texts, colours and places.
constexpr uint32_t kPdrawFirstMap = 224;
constexpr uint32_t kPdrawLastCo = 27;
constexpr uint32_t kPdrawOpenSlot = 28;
constexpr uint32_t kPdrawEmptyCell = 255;
constexpr uint32_t kPdrawSkillContext = 4;
constexpr uint32_t kPdrawHeading = 0x7D000004;
constexpr uint32_t kPdrawCellFrame = 0xFF202020;
constexpr uint32_t kPdrawFixedMark = 0xFFD42828;
constexpr uint32_t kPdrawButtonText = 0xFFF8F8F8;
constexpr uint32_t kPdrawClosedSlot = 0xFF202020;
constexpr int32_t kPdrawGridX = 8;
constexpr int32_t kPdrawGridY = 72;
constexpr int32_t kPdrawCellPitch = 56;
constexpr int32_t kPdrawButtonsX = 224;
// Icons: the army emblems of the factory bank from 75, the selector bank's rank digits from 0x8C, and the rank label
// and the top-rank emblem that the skill editor shows.
constexpr int32_t kPdrawEmblems = 75;
constexpr uint32_t kPdrawRankDigits = 0x8C;
constexpr int32_t kPdrawRankLabel = 139;
constexpr int32_t kPdrawRankTop = 213;

struct PickerArt {
    uint8_t tiles[kPdrawTileBytes];
    uint8_t resource[kPdrawResourceBytes];
    uint8_t obj[kPdrawObjBytes];
    uint8_t normal_map[kPdrawMapBytes];
    uint8_t hard_map[kPdrawMapBytes];
    int ready;
};

struct PickerMiniature {
    uint32_t key = kPdrawNoKey; // map x 2 + hard of the decoded map
    uint32_t width;
    uint32_t height;
    uint16_t codes[kPdrawMiniCells];
    uint8_t terrain[kPdrawMiniCells];
    uint8_t units[kPdrawMiniCells]; // the army of the unit on a cell, 0 none
};

// The picker drawing's state (one record): its art, the miniature of the last map asked for, and a screen-sized
// layer.
struct PickerDrawState {
    PickerArt art;
    PickerMiniature mini;
    std::array<uint32_t, kScreenPixelCount> layer;
};
PickerDrawState pickerDraw;

// A whole ROM file of at most `limit` bytes; false when it cannot be read.
bool pdraw_read(const char* path, uint64_t limit, std::vector<uint8_t>* bytes)
{
    std::FILE* file = platform::open_file(port_files_root() + "/" + path, "rb");
    if (file == nullptr)
        return false;
    bytes->clear();
    uint8_t chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0 && bytes->size() <= limit)
        bytes->insert(bytes->end(), chunk, chunk + got);
    std::fclose(file);
    return bytes->size() <= limit;
}

// The file at `path` when it is exactly `size` bytes; a failure is logged.
bool pdraw_read_exact(const char* path, uint8_t* destination, uint64_t size)
{
    std::vector<uint8_t> bytes;
    if (!pdraw_read(path, size, &bytes)) {
        port_diagnostic("Asset read failed: %s", path);
        return false;
    }
    if (bytes.size() != size) {
        port_diagnostic("Asset data invalid: %s", path);
        return false;
    }
    std::memcpy(destination, bytes.data(), size);
    return true;
}

// One LZ77 stream of the resource from `at` (at most `limit` bytes of input) to exactly `size` bytes (0: any size up
// to the destination's capacity).
bool pdraw_decode(uint32_t at, uint64_t limit, uint8_t* destination, uint64_t capacity, uint64_t size)
{
    uint64_t written = 0;
    uint64_t consumed = 0;
    const uint64_t available = std::min<uint64_t>(limit, kPdrawResourceBytes - at);
    if (port_lz77(pickerDraw.art.resource + at, available, destination, capacity, &written, &consumed) != 0)
        return false;
    return size == 0 || written == size;
}

int pdraw_art_load()
{
    if (pickerDraw.art.ready != 0)
        return 0;
    if (!pdraw_read_exact(kPdrawTilesFile, pickerDraw.art.tiles, kPdrawTileBytes)
        || !pdraw_read_exact(kPdrawResourceFile, pickerDraw.art.resource, kPdrawResourceBytes))
        return -1;
    if (!pdraw_decode(0, kPdrawObjPaletteAt, pickerDraw.art.obj, kPdrawObjBytes, 0)
        || !pdraw_decode(
            kPdrawNormalMapAt, kPdrawNormalMapLimit, pickerDraw.art.normal_map, kPdrawMapBytes, kPdrawMapBytes)
        || !pdraw_decode(
            kPdrawHardMapAt, kPdrawHardMapLimit, pickerDraw.art.hard_map, kPdrawMapBytes, kPdrawMapBytes)) {
        port_diagnostic("Asset data invalid: %s", kPdrawResourceFile);
        return -1;
    }
    pickerDraw.art.ready = 1;
    return 0;
}

void pdraw_obj_palette(uint32_t colours[16])
{
    campaign_art_palette(pickerDraw.art.resource + kPdrawObjPaletteAt, colours);
}

uint16_t pdraw_u16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

const MapCatalogRow* pdraw_row()
{
    return MapHeader_Get(kPdrawFirstMap + campaign_picker().mission);
}

// The country of an owner: the catalog row's army byte of players 1..4, its byte before them for the neutral owner.
uint32_t pdraw_country(const MapCatalogRow* row, uint32_t owner)
{
    if (row == nullptr)
        return 0;
    if (owner == 0)
        return row->unk_88;
    return owner <= 4 ? row->army[owner - 1] : 0;
}

bool pdraw_players_ok()
{
    const uint32_t p = campaign_picker_players();
    return p >= 2 && p <= 5;
}

int32_t pdraw_row_pitch()
{
    return campaign_picker().hard != 0 ? 16 : 24;
}

int32_t pdraw_cell_x(int32_t cell)
{
    return kPdrawGridX + kPdrawCellPitch * (cell % 4);
}

int32_t pdraw_cell_y(int32_t cell)
{
    return kPdrawGridY + pdraw_row_pitch() * (cell / 4);
}

// The screen row of a slot: the CO row at 16 and the partner row at 32, or the CO row alone at 24.
int32_t pdraw_slot_y(uint32_t slot)
{
    if (!campaign_picker_partner_rows())
        return 24;
    return (slot & 1u) != 0 ? 32 : 16;
}

// --- Lower screen ----------------------------------------------------------------------------------------------

// The panel: the campaign's map with the army columns placed in it, rendered in the panel's three palette banks.
int pdraw_panel(uint32_t* screen)
{
    const CampaignPickerState& p = campaign_picker();
    std::array<uint8_t, kPdrawPanelMapBytes> map {};
    std::memcpy(map.data(), p.hard != 0 ? pickerDraw.art.hard_map : pickerDraw.art.normal_map, kPdrawMapBytes);
    if (pdraw_players_ok()) {
        const bool partners = campaign_picker_partner_rows();
        const uint8_t* block = pickerDraw.art.resource + (partners ? kPdrawPartnerBlockAt : kPdrawSoloBlockAt);
        const uint32_t columns = block[0] + 1u;
        const uint32_t rows = block[1] + 1u;
        const uint32_t entries_end = static_cast<uint32_t>(kPdrawResourceBytes);
        const uint32_t first_row = partners ? 0 : 1;
        const uint32_t players = campaign_picker_players();
        const uint32_t m = players == 2 ? 12 : players == 3 ? 7 : 2;
        for (uint32_t army = 0; army + 1 < players; ++army)
            for (uint32_t r = 0; r < rows; ++r)
                for (uint32_t c = 0; c < columns; ++c) {
                    const uint32_t at
                        = static_cast<uint32_t>(block - pickerDraw.art.resource) + 2 + 2 * (r * columns + c);
                    const uint32_t column = m + 10 * army + c;
                    const uint32_t row = first_row + r;
                    if (at + 2 > entries_end || column >= kPdrawPanelCells || row >= kPdrawPanelCells)
                        continue;
                    uint32_t entry = pdraw_u16(pickerDraw.art.resource + at);
                    entry = (entry & 0x0FFFu) | std::min(army, 2u) << 12;
                    if (r < 2 && (c == 3 || c == 4))
                        entry = (entry & ~0x3FFu) | (((entry & 0x3FFu) + 4 * army) & 0x3FFu);
                    uint8_t* cell = map.data() + 2 * (row * kPdrawPanelCells + column);
                    cell[0] = static_cast<uint8_t>(entry);
                    cell[1] = static_cast<uint8_t>(entry >> 8);
                }
    }
    if (port_text_bg(pickerDraw.art.tiles, kPdrawTileBytes, map.data(), map.size(),
            pickerDraw.art.resource + kPdrawPanelPalettesAt, kPdrawPanelPaletteBytes, 4, kPdrawPanelCells,
            kPdrawPanelCells, 0, 0, pickerDraw.layer.data())
        != 0)
        return -1;
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        if (pickerDraw.layer[i] != 0)
            screen[i] = pickerDraw.layer[i];
    return 0;
}

void pdraw_plate(uint32_t* screen, int32_t x, int32_t y)
{
    uint32_t colours[16];
    pdraw_obj_palette(colours);
    campaign_art_tiles(screen, pickerDraw.art.obj, 32, 16, x, y, colours);
    campaign_art_tiles(screen, pickerDraw.art.obj + kPdrawPlateRightAt, 16, 16, x + 32, y, colours);
}

void pdraw_grid(uint32_t* screen)
{
    for (int32_t cell = 0; cell < campaign_picker_cells(); ++cell) {
        const uint32_t co = campaign_picker_cell_co(cell);
        if (co == kPdrawEmptyCell)
            continue;
        const int32_t x = pdraw_cell_x(cell);
        const int32_t y = pdraw_cell_y(cell);
        if (co >= 1 && co <= kPdrawLastCo)
            campaign_art_face(screen, co, x, y, hard_slot_available(cell) == 0);
        else if (co == 0)
            pdraw_plate(screen, x, y);
        campaign_art_frame(screen, x - 1, y - 1, 50, 18, kPdrawCellFrame);
    }
}

// The grid cell that holds a CO, or -1.
int32_t pdraw_cell_of(uint32_t co)
{
    for (int32_t cell = 0; cell < campaign_picker_cells(); ++cell)
        if (campaign_picker_cell_co(cell) == co)
            return cell;
    return -1;
}

void pdraw_slots(uint32_t* screen)
{
    const CampaignPickerState& p = campaign_picker();
    CampaignHooks& hooks = campaign_hooks();
    const bool partners = campaign_picker_partner_rows();
    const bool blink = p.list_open != 0 && (hooks.port_front_frame() & 0x20u) != 0;
    uint32_t colours[16];
    pdraw_obj_palette(colours);
    for (uint32_t army = 0; army + 1 < campaign_picker_players(); ++army)
        for (uint32_t partner = 0; partner < (partners ? 2u : 1u); ++partner) {
            const uint32_t slot = 2 * army + partner;
            const uint32_t co = campaign_slot_value(slot);
            const int32_t x = campaign_picker_column_x(army);
            const int32_t y = pdraw_slot_y(slot);
            if (co < 1 || co > kPdrawLastCo)
                continue;
            hooks.campaign_cells(screen, co_info_names + 384 * co, 384, co_info_name_palette, co_info_name_oam,
                sizeof(co_info_name_oam), 0, x, y, 256, 0);
            if (p.hard == 0 && campaign_header_co(slot) != kPdrawOpenSlot)
                hooks.port_ui_text(screen, x + 42, y, "*", kPdrawFixedMark);
            if (blink && slot == p.pick_slot)
                continue;
            const int32_t cell = pdraw_cell_of(co);
            const int32_t badge_x = cell >= 0 ? pdraw_cell_x(cell) + 32 : p.hard != 0 ? 208 : 152;
            const int32_t badge_y = cell >= 0 ? pdraw_cell_y(cell) : 168;
            campaign_art_tiles(screen, pickerDraw.art.obj + kPdrawBadgesAt + kPdrawBadgeBytes * slot, 16, 16, badge_x,
                badge_y, colours);
        }
}

void pdraw_cursors(uint32_t* screen)
{
    const CampaignPickerState& p = campaign_picker();
    const int32_t x = campaign_picker_column_x(p.pick_slot / 2);
    const int32_t y = pdraw_slot_y(p.pick_slot);
    if (p.list_open == 0) {
        hard_picker_cursor(screen, x, y, 1);
        return;
    }
    hard_picker_cursor(screen, x, y, 0);
    hard_picker_cursor(screen, pdraw_cell_x(p.list_slot), pdraw_cell_y(p.list_slot), 1);
}

// A touch button: a framed 32 x 32 window with its label centred, and the front end's back button.
void pdraw_button(uint32_t* screen, int32_t y, const char* label)
{
    CampaignHooks& hooks = campaign_hooks();
    hooks.selector_window(screen, kPdrawButtonsX, y, 4, 4);
    const int32_t width = hooks.Text_GetPrintWidth(label);
    hooks.port_ui_text(screen, kPdrawButtonsX + std::max(0, (32 - width) / 2), y + 10, label, kPdrawButtonText);
}

void pdraw_buttons(uint32_t* screen)
{
    const CampaignPickerState& p = campaign_picker();
    if (p.list_open == 0)
        pdraw_button(screen, 64, "OK");
    if (GameFlag_IsSet(kFlagSkillsUnlocked) != 0)
        pdraw_button(screen, 96, "Skills");
    pdraw_button(screen, 128, "Info");
    campaign_hooks().front_back_button(screen);
}

int pdraw_draw_lower(uint32_t* screen)
{
    if (pdraw_panel(screen) != 0)
        return -1;
    pdraw_grid(screen);
    if (pdraw_players_ok()) {
        pdraw_slots(screen);
        pdraw_cursors(screen);
    }
    pdraw_buttons(screen);
    return 0;
}

// --- Upper screen ----------------------------------------------------------------------------------------------

// A skill strip: the rank and four slot frames, the open ones with the CO's campaign skills.
// The strip takes the slot's CO as it stands, bit 7 included: a fixed CO byte with bit 7 (0x85) is an id above 27,
// which names no CO, so it shows no rank and four closed frames, as CO 0 does. The open frames' own test of bit 7 is
// thereby always met by the COs 1..27 that reach it.
void pdraw_skill_strip(uint32_t* screen, uint32_t co, int32_t x)
{
    CampaignHooks& hooks = campaign_hooks();
    uint32_t open = 0;
    uint8_t skills[4] = {};
    if (co >= 1 && co <= kPdrawLastCo) {
        const int32_t rank = Co_GetRank(co);
        hooks.port_front_icon(screen, kPdrawRankLabel, x + 8, 152);
        if (rank >= 100) {
            hooks.port_front_icon(screen, kPdrawRankTop, x + 40, 152);
        } else if (rank >= 10) {
            hooks.selector_icon(screen, x + 40, 152, kPdrawRankDigits + static_cast<uint32_t>(rank / 10));
            hooks.selector_icon(
                screen, x + (rank > 39 ? 48 : 47), 152, kPdrawRankDigits + static_cast<uint32_t>(rank % 10));
        } else if (rank >= 0) {
            hooks.selector_icon(screen, x + 40, 152, kPdrawRankDigits + static_cast<uint32_t>(rank));
        }
        if (GameFlag_IsSet(kFlagSkillsUnlocked) != 0)
            open = static_cast<uint32_t>(std::clamp(port_campaign_skill_slots(rank), 0, 4));
        port_skill_read_for(co, kPdrawSkillContext, skills);
    }
    for (uint32_t k = 0; k < 4; ++k) {
        const int32_t slot_x = x + 16 * static_cast<int32_t>(k);
        hooks.selector_window(screen, slot_x, 168, 2, 2);
        if (k < open) {
            force_rank_icon(screen, skills[k], slot_x, 168);
            continue;
        }
        for (int32_t row = 172; row < 180; ++row)
            for (int32_t column = slot_x + 4; column < slot_x + 12; ++column)
                campaign_art_put(screen, column, row, kPdrawClosedSlot);
    }
}

// The cells of the mission's predeployed units (the hard campaign's list in the hard campaign), each with its army.
// The catalog's load checked that every list ends inside its area.
void pdraw_miniature_units(uint32_t map, uint32_t hard)
{
    std::fill(std::begin(pickerDraw.mini.units), std::end(pickerDraw.mini.units), 0);
    const MapCatalogRow* row = MapHeader_Get(map);
    const uint8_t* list = row == nullptr ? nullptr : hard != 0 ? row->hard_predeployed : row->predeployed;
    if (list == nullptr)
        return;
    uint32_t army = 0;
    for (uint32_t n = 0; n < kPdrawMiniUnitRecords; ++n) {
        const uint8_t* record = list + n * kPredeployedRecordSize;
        if (record[0] == kPredeployedEnd)
            return;
        if (record[0] == kPredeployedPlayer) {
            army = record[1];
            continue;
        }
        if (army <= kPdrawMiniUnitLastArmy && record[0] < pickerDraw.mini.width && record[1] < pickerDraw.mini.height
            && (record[kPdrawUnitFlagsByte] & kPdrawUnitUnmarked) == 0)
            pickerDraw.mini.units[record[1] * pickerDraw.mini.width + record[0]] = static_cast<uint8_t>(army);
    }
}

// Decodes the mission's map and its terrain once per map and campaign; false when it cannot be.
bool pdraw_miniature_load(uint32_t map, uint32_t hard)
{
    const uint32_t key = map * 2 + hard;
    if (pickerDraw.mini.key == key)
        return true;
    uint32_t width = 0;
    uint32_t height = 0;
    if (port_campaign_recap_tiles(map, static_cast<int>(hard), pickerDraw.mini.codes, &width, &height) == 0
        || width > kPdrawMiniMaxSide || height > kPdrawMiniMaxSide || width * height > kPdrawMiniCells)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t table[kPdrawCodeCount];
    uint64_t written = 0;
    uint64_t consumed = 0;
    const char* path = map == kPdrawFirstMap + 24 ? kPdrawCodesMission24 : kPdrawCodes;
    if (!pdraw_read(path + 1, kPdrawCodesFileLimit, &bytes)
        || port_lz77(bytes.data(), bytes.size(), table, sizeof(table), &written, &consumed) != 0
        || written != kPdrawCodeCount)
        return false;
    // Kept: the remainder never changes a code: port_campaign_recap_tiles refuses a map with a code above 1023, the
    // table's last entry; it only keeps the index inside the table.
    for (uint32_t i = 0; i < width * height; ++i)
        pickerDraw.mini.terrain[i] = table[pickerDraw.mini.codes[i] % kPdrawCodeCount];
    pickerDraw.mini.width = width;
    pickerDraw.mini.height = height;
    pdraw_miniature_units(map, hard);
    pickerDraw.mini.key = key;
    return true;
}

// The window's top-left cell: 8 columns and 4 rows before army a + 1's headquarters (the last one, or the map's
// centre), with the fixed places of some missions, kept inside the map.
void pdraw_miniature_origin(uint32_t map, uint32_t army, int32_t* ox, int32_t* oy)
{
    const auto w = static_cast<int32_t>(pickerDraw.mini.width);
    const auto h = static_cast<int32_t>(pickerDraw.mini.height);
    int32_t hx = w / 2;
    int32_t hy = h / 2;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t t = pickerDraw.mini.terrain[y * w + x];
            if (attribute_kind(t) == kPdrawHeadquarters && (t >> 5) == army + 1) {
                hx = x;
                hy = y;
            }
        }
    int32_t x = hx - 8;
    int32_t y = hy - 4;
    const CampaignPickerState& p = campaign_picker();
    if (p.mission == 0 && army == 0 && p.hard == 0) {
        x = 0;
        y = 3;
    } else if (map == 236 && army == 1) {
        x = 0;
        y = 14;
    } else if (map == 240 && army == 1) {
        x = 0;
        y = 5;
    } else if (map == 243 && (army == 1 || army == 2)) {
        x = 0;
        y = army == 1 ? 0 : 12;
    }
    *ox = std::clamp(x, 0, std::max(0, w - kPdrawMiniColumns));
    *oy = std::clamp(y, 0, std::max(0, h - kPdrawMiniRows));
}

// The window of the miniature: each cell's preview tile (an owned cell's in its owner's country), and while bit 5 of
// the frame is set the marks of the units on it in their army's country's unit colours. Kept: the handheld game
// marks units of countries 1..13, but the unit palettes hold colours for countries 1..5 only (then their acted-unit
// shades, then nothing), so a country above 5 shows no mark rather than borrowed or out-of-table colours.
void pdraw_miniature(uint32_t* screen, uint32_t army)
{
    const CampaignPickerState& p = campaign_picker();
    const uint32_t map = kPdrawFirstMap + p.mission;
    if (!pdraw_miniature_load(map, p.hard != 0 ? 1 : 0))
        return;
    const MapCatalogRow* row = pdraw_row();
    const bool marks = (campaign_hooks().port_front_frame() & kPdrawUnitBlink) != 0;
    int32_t ox = 0;
    int32_t oy = 0;
    pdraw_miniature_origin(map, army, &ox, &oy);
    const auto w = static_cast<int32_t>(pickerDraw.mini.width);
    const auto h = static_cast<int32_t>(pickerDraw.mini.height);
    for (int32_t cy = 0; cy < kPdrawMiniRows && oy + cy < h; ++cy)
        for (int32_t cx = 0; cx < kPdrawMiniColumns && ox + cx < w; ++cx) {
            const int32_t cell = (oy + cy) * w + ox + cx;
            const uint8_t t = pickerDraw.mini.terrain[cell];
            const uint32_t above = oy + cy > 0 ? pickerDraw.mini.terrain[cell - w] : 0;
            const int32_t x = kPdrawMiniX + static_cast<int32_t>(kMapPreviewCellPixels) * cx;
            const int32_t y = kPdrawMiniY + static_cast<int32_t>(kMapPreviewCellPixels) * cy;
            map_preview_draw_cell(
                screen, x, y, map_preview_tile(t, pdraw_country(row, t >> 5), above, kMapPreviewPickerUnowned));
            if (marks && pickerDraw.mini.units[cell] != 0)
                map_preview_draw_unit(screen, x, y, pdraw_country(row, pickerDraw.mini.units[cell]));
        }
}

void pdraw_draw_upper(uint32_t* screen)
{
    CampaignHooks& hooks = campaign_hooks();
    const uint32_t army = campaign_picker().pick_slot / 2;
    const uint32_t co = campaign_slot_value(2 * army);
    const uint32_t partner = campaign_picker_partner_rows() ? campaign_slot_value(2 * army + 1) : 0;
    hooks.mode_heading(screen, kPdrawHeading);
    if (co >= 1 && co <= kPdrawLastCo)
        hooks.extra_co_portrait_at_flip(
            screen, co, Co_GetSavedPictureVariant(co), Co_GetSavedPaletteVariant(co), 56, 1);
    if (partner >= 1 && partner <= kPdrawLastCo)
        hooks.extra_co_portrait_at_flip(
            screen, partner, Co_GetSavedPictureVariant(partner), Co_GetSavedPaletteVariant(partner), 200, 0);
    hooks.selector_window(screen, 24, 144, 26, 6);
    pdraw_skill_strip(screen, co, 32);
    pdraw_skill_strip(screen, partner, 160);
    hooks.port_front_icon(screen, kPdrawEmblems + static_cast<int32_t>(army), 112, 136);
    pdraw_miniature(screen, army);
}

// The info view: the CO preview of the info slot with the COs and countries of up to four armies.
int pdraw_draw_info(uint32_t* screen, int upper)
{
    const CampaignPickerState& p = campaign_picker();
    const uint32_t n = std::min(campaign_picker_players(), 4u);
    uint8_t cos[8] = {};
    uint8_t countries[4] = {};
    for (uint32_t s = 0; s < 2 * n; ++s)
        cos[s] = static_cast<uint8_t>(campaign_info_co(s));
    for (uint32_t a = 0; a < n; ++a)
        countries[a] = static_cast<uint8_t>(pdraw_country(pdraw_row(), a + 1));
    return campaign_hooks().port_menu_co_preview_draw(
        screen, upper, campaign_info_co(p.info_slot), p.info_page, p.info_slot, n, cos, countries);
}

void port_campaign_picker_draw_reset()
{
    pickerDraw = PickerDrawState {};
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_campaign_picker_draw_reset)

int campaign_picker_draw(uint32_t* screen, int upper)
{
    if (screen == nullptr)
        return -1;
    const CampaignPickerState& p = campaign_picker();
    if (p.phase == kCampaignPhaseSkills)
        return force_rank_draw(screen, upper);
    if (p.info != 0)
        return pdraw_draw_info(screen, upper);
    const uint32_t frame = campaign_hooks().port_front_frame();
    if (campaign_hooks().wall_layer_at(screen, 64 - static_cast<int32_t>((frame / 8) % 64)) != 0)
        return -1;
    if (pdraw_art_load() != 0)
        return -1;
    if (upper != 0) {
        pdraw_draw_upper(screen);
        return 0;
    }
    return pdraw_draw_lower(screen);
}

int port_front_hard_picker_draw(uint32_t* screen, int upper)
{
    if (upper == 0)
        campaign_hooks().port_front_frame_step();
    return campaign_picker_draw(screen, upper);
}
