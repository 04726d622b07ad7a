#include "game/design/design_co_colours.h"

#include "game/design/design_hooks.h"
#include "game/saves/game_flag_ranges.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"

// NOLINTNEXTLINE(readability-identifier-naming)
const int8_t design_co_grid[kCoGridCells] = {
    20, 21, 1, 16, //
    2, 3, 5, -1, //
    4, 6, 17, 22, //
    9, 10, 18, 23, //
    7, 8, 19, 24, //
    26, 13, 27, 15, //
    12, 14, 25, 11, //
};

DesignCoState design_co;

namespace {

// The last CO of the colour room.
constexpr uint32_t kCoLastId = 27;
constexpr uint32_t kCoVariants = 8;
// Sounds.
constexpr uint32_t kCoMoveSound = 0x10002;
constexpr uint32_t kCoAcceptSound = 0x10006;
constexpr uint32_t kCoBackSound = 0x10009;
// The picture slide: the new CO is taken at this count; the offset is 18 pixels a step, 144 in the middle.
constexpr uint32_t kCoSlideSwap = 12;
constexpr int32_t kCoSlideStep = 18;
constexpr uint32_t kCoSlideOutLast = 8;
constexpr uint32_t kCoSlideInFirst = 12;
constexpr int32_t kCoSlideMiddle = 144;
// Taps: the back corner, the prompt's buttons, the grid and the variant buttons.
constexpr int32_t kCoBackX = 224;
constexpr int32_t kCoBackY = 160;
constexpr int32_t kCoPromptTop = 160;
constexpr int32_t kCoPromptLeft = 148;
constexpr int32_t kCoPromptRight = 217;
constexpr int32_t kCoPromptNoFrom = 184;
constexpr int32_t kCoGridLeft = 4;
constexpr int32_t kCoGridRight = 203;
constexpr int32_t kCoGridColumnLeft = 8;
constexpr int32_t kCoGridColumnWidth = 48;
constexpr int32_t kCoGridRowHeight = 16;
constexpr int32_t kCoButtonTapInset = 3;
constexpr int32_t kCoButtonTapSize = 28;

// What the room changed: each changed CO's setting byte as it was before its first change, put back when the player
// declines to save.
struct DesignCoKeptState {
    uint8_t before[kCoLastId + 1];
};

DesignCoKeptState design_co_kept;

void co_sound(uint32_t id)
{
    design_hooks().port_unit_audio_effect(id);
}

uint8_t& co_setting(uint32_t co)
{
    return save_records_state.gPlayRecords[kCoSettingByte + kCoRecordSize * co];
}

bool co_cell_available(uint32_t cell)
{
    return cell < kCoGridCells && dc_co_available(dc_cell_co(cell));
}

bool co_has_picture(uint32_t co)
{
    return design_hooks().port_campaign_skill_rank(co) >= static_cast<int32_t>(kCoPictureRank);
}

// The grid move: the target cell, else the search down the rows (or up) and over the columns.
void co_grid_move(int32_t dx, int32_t dy)
{
    const auto columns = static_cast<int32_t>(kCoGridColumns);
    const auto rows = static_cast<int32_t>(kCoGridRows);
    const int32_t column = static_cast<int32_t>(design_co.dc_cell % kCoGridColumns);
    int32_t targetColumn = column;
    int32_t targetRow = static_cast<int32_t>(design_co.dc_grid_row);
    const bool vertical = dy != 0;
    if (vertical)
        targetRow = (static_cast<int32_t>(design_co.dc_cell / kCoGridColumns) + dy + rows) % rows;
    else
        targetColumn = (column + dx + columns) % columns;
    const auto target = static_cast<uint32_t>(targetRow * columns + targetColumn);
    if (co_cell_available(target)) {
        dc_select(target, vertical ? 1 : 0);
        return;
    }
    const int32_t rowStep = dy > 0 || dx > 0 ? 1 : -1;
    const int32_t columnStep = dx > 0 ? 1 : -1;
    for (int32_t c = 0; c < columns; ++c) {
        const int32_t searchColumn = ((targetColumn + c * columnStep) % columns + columns) % columns;
        for (int32_t r = 1; r <= rows; ++r) {
            const int32_t searchRow = ((targetRow + r * rowStep) % rows + rows) % rows;
            const auto cell = static_cast<uint32_t>(searchRow * columns + searchColumn);
            if (co_cell_available(cell)) {
                dc_select(cell, vertical ? 1 : 0);
                return;
            }
        }
    }
}

// The palette's move. On the picture button only Up counts: back to the last colour. On a colour, for a CO with the
// picture button a vertical key decides alone: Down goes to the button, and Left or Right held with Up or Down step
// nothing; for a CO without it only Left and Right count, with or without a vertical key.
void co_palette_move(int32_t dx, int32_t dy)
{
    const uint32_t co = dc_cell_co(design_co.dc_cell);
    uint32_t variant = design_co.dc_variant;
    if (variant == kCoPictureButton) {
        if (dy < 0)
            variant = design_co.dc_row_variant;
    } else if (dy != 0 && co_has_picture(co)) {
        if (dy > 0)
            variant = kCoPictureButton;
    } else if (dx != 0) {
        variant = (variant + (dx > 0 ? 1u : kCoVariants - 1u)) % kCoVariants;
        design_co.dc_row_variant = variant;
    }
    if (variant != design_co.dc_variant) {
        design_co.dc_variant = variant;
        co_sound(kCoMoveSound);
    }
}

// B: closes the prompt, leaves palette mode, opens the prompt on changes, or leaves (1).
int co_back()
{
    co_sound(kCoBackSound);
    if (design_co.dc_prompt != 0) {
        design_co.dc_prompt = 0;
        design_co.dc_error = 0;
    } else if (design_co.dc_palette_mode != 0) {
        design_co.dc_palette_mode = 0;
    } else if (design_co.dc_changed != 0) {
        design_co.dc_prompt = 1;
        design_co.dc_yes = 0;
    } else {
        return 1;
    }
    return 0;
}

// Marks CO `co` changed, keeping its setting byte as it was before its first change.
void co_mark_changed(uint32_t co)
{
    if ((design_co.dc_changed & 1u << co) == 0)
        design_co_kept.before[co] = co_setting(co);
    design_co.dc_changed |= 1u << co;
}

// "No" on the save prompt: every changed CO takes back the variant and picture it had before the room changed them;
// the byte's other bits are not the room's.
void co_drop_changes()
{
    constexpr auto kRoomBits = static_cast<uint8_t>(kCoPictureBit | kCoVariantMask << kCoVariantShift);
    for (uint32_t co = 1; co <= kCoLastId; ++co)
        if ((design_co.dc_changed & 1u << co) != 0)
            co_setting(co)
                = static_cast<uint8_t>((co_setting(co) & ~kRoomBits) | (design_co_kept.before[co] & kRoomBits));
}

bool co_in_box(int32_t x, int32_t y, int32_t left, int32_t top, int32_t size)
{
    return x >= left && x < left + size && y >= top && y < top + size;
}

} // namespace

uint32_t dc_cell_co(uint32_t cell)
{
    return cell < kCoGridCells && design_co_grid[cell] > 0 ? static_cast<uint32_t>(design_co_grid[cell]) : 0;
}

bool dc_co_available(uint32_t co)
{
    return co != 0 && co <= kCoLastId && GameFlagRange_IsSet(kFlagsCoColoursBought, co) != 0;
}

void dc_open()
{
    design_co = DesignCoState {};
    design_co_kept = DesignCoKeptState {};
    design_co.dc_cell = kCoNoCell;
    design_co.dc_grid_row = kCoGridRows;
    for (uint32_t cell = 0; cell < kCoGridCells; ++cell)
        if (co_cell_available(cell)) {
            design_co.dc_cell = cell;
            design_co.dc_grid_row = cell / kCoGridColumns;
            break;
        }
    // Nothing bought: cell 28 (row 7) holds no CO, so none shows; the last cell's CO would show one not bought.
    design_co.dc_display_co = dc_cell_co(design_co.dc_cell);
}

void dc_select(uint32_t cell, int vertical)
{
    if (!co_cell_available(cell))
        return;
    if (cell != design_co.dc_cell) {
        design_co.dc_cell = cell;
        co_sound(kCoMoveSound);
        if (design_co.dc_slide == 0)
            design_co.dc_slide = kCoSlideFrames;
    }
    if (vertical != 0)
        design_co.dc_grid_row = cell / kCoGridColumns;
}

int dc_confirm()
{
    if (design_co.dc_prompt != 0) {
        if (design_co.dc_yes != 0) {
            if (design_hooks().port_co_custom_progress_save(static_cast<int>(design_co.dc_changed)) == 0) {
                design_co.dc_error = 1;
                return 0;
            }
            co_sound(kCoAcceptSound);
        } else {
            // Fixed: "No" writes nothing and drops the choices from the play records in memory too. Kept there, they
            // would be written by the next save of the play records (for another CO, or at a battle's end): a colour
            // the player declined.
            co_drop_changes();
            co_sound(kCoBackSound);
        }
        design_co.dc_changed = 0;
        design_co.dc_error = 0;
        design_co.dc_prompt = 0;
        return 1;
    }
    const uint32_t co = dc_cell_co(design_co.dc_cell);
    if (!dc_co_available(co))
        return 0;
    uint8_t& setting = co_setting(co);
    if (design_co.dc_palette_mode == 0) {
        design_co.dc_palette_mode = 1;
        design_co.dc_variant = (setting >> kCoVariantShift) & kCoVariantMask;
        design_co.dc_row_variant = design_co.dc_variant;
    } else if (design_co.dc_variant == kCoPictureButton) {
        if (!co_has_picture(co))
            return 0;
        co_mark_changed(co);
        setting ^= kCoPictureBit;
    } else {
        co_mark_changed(co);
        setting = static_cast<uint8_t>((setting & ~(kCoVariantMask << kCoVariantShift))
            | (design_co.dc_variant & kCoVariantMask) << kCoVariantShift);
    }
    co_sound(kCoAcceptSound);
    return 0;
}

int dc_key(uint32_t pressed, uint32_t repeated)
{
    if ((pressed & kKeyB) != 0)
        return co_back();
    if ((pressed & (kKeyA | kKeyStart)) != 0)
        return dc_confirm();
    const int32_t dx = (repeated & kKeyRight) != 0 ? 1 : ((repeated & kKeyLeft) != 0 ? -1 : 0);
    const int32_t dy = (repeated & kKeyDown) != 0 ? 1 : ((repeated & kKeyUp) != 0 ? -1 : 0);
    if (dx == 0 && dy == 0)
        return 0;
    if (design_co.dc_prompt != 0) {
        if (dx != 0) {
            design_co.dc_yes ^= 1u;
            co_sound(kCoMoveSound);
        }
    } else if (design_co.dc_palette_mode != 0) {
        co_palette_move(dx, dy);
    } else if (design_co.dc_cell < kCoGridCells) {
        co_grid_move(dy != 0 ? 0 : dx, dy);
    }
    return 0;
}

int dc_tap(int32_t x, int32_t y)
{
    if (design_co.dc_prompt != 0) {
        if (y < kCoPromptTop || x < kCoPromptLeft || x > kCoPromptRight)
            return 0;
        design_co.dc_yes = x < kCoPromptNoFrom ? 1 : 0;
        return dc_confirm();
    }
    if (x >= kCoBackX && y >= kCoBackY)
        return co_back();
    if (design_co.dc_palette_mode == 0) {
        if (x < kCoGridLeft || x > kCoGridRight)
            return 0;
        const int32_t column = x < kCoGridColumnLeft ? 0 : (x - kCoGridColumnLeft) / kCoGridColumnWidth;
        for (uint32_t row = 0; row < kCoGridRows; ++row)
            if (column < static_cast<int32_t>(kCoGridColumns) && y >= kCoGridRowTops[row]
                && y < kCoGridRowTops[row] + kCoGridRowHeight) {
                const uint32_t cell = row * kCoGridColumns + static_cast<uint32_t>(column);
                if (co_cell_available(cell)) {
                    dc_select(cell, 1);
                    return dc_confirm();
                }
            }
        return 0;
    }
    for (uint32_t button = 0; button < kCoVariants; ++button)
        if (co_in_box(x, y, kCoButtonX[button] - kCoButtonTapInset, kCoButtonY[button] - kCoButtonTapInset,
                kCoButtonTapSize)) {
            design_co.dc_variant = button;
            design_co.dc_row_variant = button;
            return dc_confirm();
        }
    if (co_has_picture(dc_cell_co(design_co.dc_cell))
        && co_in_box(x, y, kCoButtonX[kCoPictureButton] - kCoButtonTapInset,
            kCoButtonY[kCoPictureButton] - kCoButtonTapInset, kCoButtonTapSize)) {
        design_co.dc_variant = kCoPictureButton;
        return dc_confirm();
    }
    return 0;
}

const DesignCoState* dc_room_state()
{
    return &design_co;
}

void dc_slide_step()
{
    if (design_co.dc_slide == 0)
        return;
    --design_co.dc_slide;
    if (design_co.dc_slide == kCoSlideSwap)
        design_co.dc_display_co = dc_cell_co(design_co.dc_cell);
    if (design_co.dc_slide == 0 && dc_cell_co(design_co.dc_cell) != design_co.dc_display_co)
        design_co.dc_slide = kCoSlideFrames;
}

int32_t dc_slide_offset()
{
    const auto s = static_cast<int32_t>(design_co.dc_slide);
    if (design_co.dc_slide <= kCoSlideOutLast)
        return kCoSlideStep * s;
    if (design_co.dc_slide < kCoSlideInFirst)
        return kCoSlideMiddle;
    return kCoSlideStep * static_cast<int32_t>(kCoSlideFrames) - kCoSlideStep * s;
}

uint32_t port_front_design_co_id()
{
    return dc_cell_co(design_co.dc_cell);
}

uint32_t port_front_design_co_variant()
{
    return design_co.dc_variant;
}

int port_front_design_co_palette()
{
    return design_co.dc_palette_mode != 0 ? 1 : 0;
}

int port_front_design_co_save_prompt()
{
    return design_co.dc_prompt != 0 ? 1 : 0;
}

void design_co_reset()
{
    design_co = DesignCoState {};
    design_co_kept = DesignCoKeptState {};
    design_co.dc_cell = kCoNoCell;
}

KEST_MODULE_RESET(Subsystem, design_co_reset)
