// The world map's sprites: a small cell-animation player over the presentation data's three animation files,
// eight sprite slots, a draw queue of eight entries, the two drifting sprites and the crossing's bursts and arrival.
#include "game/campaign/campaign_screen.h"
#include "game/campaign/campaign_world.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_presentation.h"

#include <cstring>

namespace {

constexpr uint32_t kFxSlots = 8;
constexpr uint32_t kFxQueue = 8;
constexpr uint32_t kFxDrifters = 2;
constexpr uint32_t kFxFirstOther = 2;
constexpr uint16_t kFxFullSpeed = 256;
constexpr uint32_t kFxDriftAttr = 0x97C;
constexpr uint32_t kFxBurstAttr = 0x218A;
constexpr uint32_t kFxArrivalAttr = 0x904;
constexpr uint16_t kFxDriftLayer = 1;
constexpr uint16_t kFxBurstLayer = 0;
constexpr uint16_t kFxArrivalLayer = 3;
constexpr uint32_t kFxLayers = 4;
constexpr uint32_t kFxStepLimit = 64; // commands taken in one step at most (a list of controls alone ends there)
constexpr uint32_t kFxObjBytes = 32768;
constexpr uint32_t kFxMaxAttr = 0x2FFF;
constexpr int32_t kFxScreenW = 256;
constexpr int32_t kFxScreenH = 192;

// Drifting sprite states.
constexpr uint32_t kFxSpawn = 0;
constexpr uint32_t kFxMoving = 1;
constexpr uint32_t kFxWaiting = 2;

struct FxFile {
    const uint8_t* bytes;
    uint32_t size;
};

struct FxSprite {
    const uint8_t* file; // nullptr: the slot is free
    uint32_t file_size;
    uint32_t cells; // offset of the cell table
    uint32_t anim_start; // offset of the running animation's command list
    uint32_t command; // offset of the next command
    uint32_t cell_list; // offset of the current cell list (0: none)
    uint32_t frames_left;
    uint32_t speed;
    uint32_t fraction;
    uint32_t layer;
    uint32_t flags; // bit 0: a cell is current
    uint32_t mark;
    uint32_t attr;
    int32_t x;
    int32_t y;
};

// A queued cell: the sprite's current cell list as it stood when queued, before that frame's advance.
struct FxDraw {
    const uint8_t* file; // the sprite's file (the presentation tables live for the whole run)
    uint32_t file_size;
    uint32_t cell_list; // offset of the cell list (0: no cell was current)
    uint32_t attr;
    int32_t x;
    int32_t y;
    uint32_t layer;
};

struct FxState {
    FxSprite sprites[kFxSlots];
    FxDraw queue[kFxQueue];
    uint32_t queued;
    uint32_t drift_slot[kFxDrifters];
    uint32_t drift_state[kFxDrifters];
    int32_t drift_x[kFxDrifters];
    int32_t drift_y[kFxDrifters];
    uint32_t drift_wait[kFxDrifters];
    uint32_t frame;
    int32_t view_x;
    int32_t view_y;
    uint32_t rng;
};

FxState fx;

FxFile fx_cross()
{
    return { campaign_fx_cross_file, sizeof(campaign_fx_cross_file) };
}

FxFile fx_clear()
{
    return { campaign_fx_clear_file, sizeof(campaign_fx_clear_file) };
}

FxFile fx_arrival()
{
    return { campaign_fx_arrival_file, sizeof(campaign_fx_arrival_file) };
}

// A u16 of the sprite's file; 0xFFFF past its end (an offset that leads nowhere, or the end command's duration).
uint32_t fx_u16(const uint8_t* file, uint32_t size, uint32_t offset)
{
    if (file == nullptr || offset + 2 > size)
        return 0xFFFFu;
    return static_cast<uint32_t>(file[offset] | file[offset + 1] << 8);
}

uint32_t fx_random(uint32_t bound)
{
    const uint32_t s = fx.rng;
    const uint32_t p = (4 * s + 2) * (4 * s + 3);
    fx.rng = (p >> 2) + ((p >> 3) & 1u);
    return bound != 0 ? fx.rng % bound : 0;
}

void fx_end(FxSprite& sprite)
{
    sprite.file = nullptr;
    sprite.flags = 0;
}

// Shows cell `value`: its list, after the header entries when the record has them.
void fx_show_cell(FxSprite& sprite, uint32_t value)
{
    const uint32_t entry = fx_u16(sprite.file, sprite.file_size, sprite.cells + 2 * value);
    uint32_t record = sprite.cells + (entry & ~1u);
    const uint32_t first = fx_u16(sprite.file, sprite.file_size, record);
    if (entry == 0xFFFFu || first == 0xFFFFu) {
        sprite.cell_list = 0;
        sprite.flags &= ~1u;
        return;
    }
    if ((first & 0x8000u) != 0)
        record += 2 + 6 * (first & 0x7FFFu);
    sprite.cell_list = record;
    sprite.flags |= 1u;
}

// One step of the sprite's animation: 1 while it plays, 0 when it stopped or ended.
int CampaignFx_Advance(FxSprite& sprite)
{
    if (sprite.file == nullptr)
        return 0;
    if (sprite.speed == 0)
        return 1;
    if (sprite.frames_left > 1) {
        --sprite.frames_left;
        return 1;
    }
    for (uint32_t step = 0; step < kFxStepLimit; ++step) {
        const uint32_t duration = fx_u16(sprite.file, sprite.file_size, sprite.command);
        const uint32_t value = fx_u16(sprite.file, sprite.file_size, sprite.command + 2);
        if (duration == 0xFFFFu || value == 0xFFFFu) {
            fx_end(sprite);
            return 0;
        }
        if (duration > 0) {
            sprite.command += 4;
            sprite.fraction += duration * sprite.speed;
            const uint32_t frames = sprite.fraction >> 8;
            sprite.fraction &= 0xFFu;
            if (frames == 0)
                continue;
            sprite.frames_left = frames;
            fx_show_cell(sprite, value);
            return 1;
        }
        if (value == 1) {
            fx_end(sprite);
            return 0;
        }
        if (value == 255) {
            sprite.command = sprite.anim_start;
            continue;
        }
        if (value == 0)
            return 0;
        sprite.mark = value;
        sprite.command += 4;
    }
    return 0;
}

// Starts the sprite's current animation again and loads its first cell.
void CampaignFx_Restart(FxSprite& sprite)
{
    sprite.command = sprite.anim_start;
    sprite.frames_left = 0;
    sprite.fraction = 0;
    sprite.flags &= ~1u;
    CampaignFx_Advance(sprite);
}

// Starts animation n of the sprite's file and loads its first cell.
void CampaignFx_SetAnimation(FxSprite& sprite, uint32_t n)
{
    const uint32_t table = fx_u16(sprite.file, sprite.file_size, 2) & ~1u;
    const uint32_t list = fx_u16(sprite.file, sprite.file_size, table + 2 * n);
    sprite.anim_start = table + (list & ~1u);
    CampaignFx_Restart(sprite);
}

// Binds the sprite to a file and its cell table.
void CampaignFx_SetFile(FxSprite& sprite, FxFile file)
{
    sprite.file = file.bytes;
    sprite.file_size = file.size;
    sprite.cells = fx_u16(file.bytes, file.size, 0) & ~1u;
}

// A sprite in the first free slot; kFxSlots when none is free.
uint32_t fx_spawn(FxFile file, uint32_t animation, uint32_t layer, uint32_t attr, int32_t x, int32_t y)
{
    for (uint32_t slot = 0; slot < kFxSlots; ++slot) {
        FxSprite& sprite = fx.sprites[slot];
        if (sprite.file != nullptr)
            continue;
        sprite = FxSprite {};
        CampaignFx_SetFile(sprite, file);
        sprite.speed = kFxFullSpeed;
        sprite.layer = layer;
        sprite.flags = 2;
        sprite.attr = attr;
        sprite.x = x;
        sprite.y = y;
        CampaignFx_SetAnimation(sprite, animation);
        return slot;
    }
    port_task_fault("campaign sprite slots exhausted");
    return kFxSlots;
}

void fx_queue(uint32_t slot, int32_t x, int32_t y)
{
    if (fx.queued >= kFxQueue) {
        port_task_fault("campaign sprite queue exhausted");
        return;
    }
    // Fixed: the cell is taken here, before the advance; read at draw time it showed each animation's first cell
    // one frame short and dropped its last one.
    const FxSprite& sprite = fx.sprites[slot];
    const uint32_t cell_list = (sprite.flags & 1u) != 0 ? sprite.cell_list : 0;
    fx.queue[fx.queued++] = FxDraw { sprite.file, sprite.file_size, cell_list, sprite.attr, x, y, sprite.layer };
}

// Spawns the two drifting sprites, both waiting.
void CampaignFx_InitCrossing()
{
    for (uint32_t i = 0; i < kFxDrifters; ++i) {
        fx.drift_slot[i] = fx_spawn(fx_cross(), i, kFxDriftLayer, kFxDriftAttr, 0, 0);
        fx.drift_state[i] = kFxWaiting;
        fx.drift_wait[i] = fx_random(61);
    }
}

// One frame of the drifting sprites: the visible ones queued and advanced, then moved and their states stepped.
void CampaignFx_UpdateCrossing()
{
    for (uint32_t i = 0; i < kFxDrifters; ++i) {
        const uint32_t slot = fx.drift_slot[i];
        if (fx.drift_state[i] != kFxMoving || slot >= kFxSlots || fx.sprites[slot].file == nullptr)
            continue;
        const int32_t x = (fx.drift_x[i] - fx.view_x) & (kCampaignWorldWidth - 1);
        const int32_t y = (fx.drift_y[i] - fx.view_y) & (kCampaignWorldHeight - 1);
        fx_queue(slot, x, y);
        CampaignFx_Advance(fx.sprites[slot]);
    }
    // A drifts 2 right and 1 up per 4 frames, B 1 right and 2 up.
    const bool a = fx.drift_state[0] == kFxMoving;
    const bool b = fx.drift_state[1] == kFxMoving;
    switch (fx.frame % 4) {
    case 0:
        if (b)
            --fx.drift_y[1];
        break;
    case 1:
        if (a)
            ++fx.drift_x[0];
        break;
    case 2:
        if (a)
            --fx.drift_y[0];
        if (b)
            --fx.drift_y[1];
        break;
    default:
        if (a)
            ++fx.drift_x[0];
        if (b)
            ++fx.drift_x[1];
        break;
    }
    ++fx.frame;
    for (uint32_t i = 0; i < kFxDrifters; ++i) {
        switch (fx.drift_state[i]) {
        case kFxSpawn:
            if (i == 0) {
                fx.drift_x[0] = fx.view_x - 16;
                fx.drift_y[0] = fx.view_y + static_cast<int32_t>(fx_random(97)) + 112;
            } else {
                fx.drift_x[1] = fx.view_x + static_cast<int32_t>(fx_random(129));
                fx.drift_y[1] = fx.view_y + kFxScreenH;
            }
            fx.drift_state[i] = kFxMoving;
            break;
        case kFxMoving:
            if (fx.drift_x[i] - fx.view_x > 272 || fx.drift_y[i] - fx.view_y < -16) {
                fx.drift_state[i] = kFxWaiting;
                fx.drift_wait[i] = fx_random(99) + 30;
            }
            break;
        default:
            if (fx.drift_wait[i] > 0)
                --fx.drift_wait[i];
            if (fx.drift_wait[i] == 0)
                fx.drift_state[i] = kFxSpawn;
            break;
        }
    }
}

uint32_t fx_colour(const uint8_t* palette, uint32_t index)
{
    return bgr555_scaled(bgr555_entry(palette, index));
}

// The object shapes' sizes: [shape][size] width and height.
constexpr int32_t kFxShapeW[3][4] = { { 8, 16, 32, 64 }, { 16, 32, 32, 64 }, { 8, 8, 16, 32 } };
constexpr int32_t kFxShapeH[3][4] = { { 8, 16, 32, 64 }, { 8, 8, 16, 32 }, { 16, 32, 32, 64 } };

void fx_draw_cell(uint32_t* pixels, const FxDraw& entry, uint32_t a0, uint32_t a1, uint32_t a2)
{
    if (a0 > 0xBFFFu || (a0 & 0x100u) != 0) {
        port_task_fault("campaign effect cell unsupported");
        return;
    }
    if ((a0 & 0x200u) != 0)
        return;
    const uint32_t g = entry.attr + a2;
    if (g > kFxMaxAttr) {
        port_task_fault("campaign effect palette invalid");
        return;
    }
    const uint8_t* palette = campaign_fx_palette + 32 * (g >> 12);
    const uint32_t first_tile = g & 0x3FFu;
    const uint32_t shape = a0 >> 14;
    const uint32_t size = a1 >> 14;
    const int32_t w = kFxShapeW[shape][size];
    const int32_t h = kFxShapeH[shape][size];
    if ((first_tile + static_cast<uint32_t>(w / 8 * h / 8)) * 32 > kFxObjBytes) {
        port_task_fault("campaign effect tile invalid");
        return;
    }
    int32_t cell_x = static_cast<int32_t>(a1 & 0x1FFu);
    if (cell_x >= 256)
        cell_x -= 512;
    int32_t cell_y = static_cast<int32_t>(a0 & 0xFFu);
    const int32_t x0 = entry.x + cell_x;
    int32_t y0 = entry.y + cell_y;
    y0 &= 0xFF;
    if (y0 >= kFxScreenH)
        y0 -= 256;
    const bool hflip = (a1 & 0x1000u) != 0;
    const bool vflip = (a1 & 0x2000u) != 0;
    for (int32_t row = 0; row < h; ++row) {
        const int32_t sy = y0 + row;
        if (sy < 0 || sy >= kFxScreenH)
            continue;
        const int32_t ty = vflip ? h - 1 - row : row;
        for (int32_t column = 0; column < w; ++column) {
            int32_t sx = x0 + column;
            sx &= 0x1FF;
            if (sx >= kFxScreenW)
                continue;
            const int32_t tx = hflip ? w - 1 - column : column;
            const uint32_t tile = first_tile + static_cast<uint32_t>((ty / 8) * (w / 8) + tx / 8);
            const uint8_t byte = campaign_fx_obj[tile * 32 + static_cast<uint32_t>((ty % 8) * 4 + (tx % 8) / 2)];
            const uint32_t index = nibble_pixel(byte, tx);
            if (index != 0)
                pixels[sy * kFxScreenW + sx] = fx_colour(palette, index);
        }
    }
}

void fx_draw_entry(uint32_t* pixels, const FxDraw& entry)
{
    if (entry.file == nullptr || entry.cell_list == 0)
        return;
    const uint32_t count = fx_u16(entry.file, entry.file_size, entry.cell_list);
    if (count == 0xFFFFu)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = entry.cell_list + 2 + 6 * i;
        const uint32_t a0 = fx_u16(entry.file, entry.file_size, at);
        const uint32_t a1 = fx_u16(entry.file, entry.file_size, at + 2);
        const uint32_t a2 = fx_u16(entry.file, entry.file_size, at + 4);
        if (a2 == 0xFFFFu)
            return;
        fx_draw_cell(pixels, entry, a0, a1, a2);
    }
}

// The bursts: right, left and up of a mission's marker.
constexpr uint32_t kFxBurstRight = 0;
constexpr uint32_t kFxBurstLeft = 1;
constexpr uint32_t kFxBurstUp = 2;

// A burst at the mission's marker, seen from the view; 1 when a sprite started.
uint32_t fx_burst(uint32_t mission, uint32_t kind, int32_t view_x, int32_t view_y)
{
    int32_t x = 0;
    int32_t y = 0;
    campaign_marker(mission, &x, &y);
    x -= view_x;
    y -= view_y;
    constexpr int32_t kDx[3] = { 20, -4, 8 };
    constexpr int32_t kDy[3] = { 0, 0, -8 };
    const uint32_t slot
        = fx_spawn(fx_clear(), kind == kFxBurstUp ? 0 : 1, kFxBurstLayer, kFxBurstAttr, x + kDx[kind], y + kDy[kind]);
    return slot < kFxSlots ? 1 : 0;
}

void port_campaign_fx_reset()
{
    fx = FxState {};
    for (uint32_t& slot : fx.drift_slot)
        slot = kFxSlots;
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_campaign_fx_reset)

void campaign_world_fx_reset(int32_t view_x, int32_t view_y, uint32_t seed)
{
    port_campaign_fx_reset();
    fx.view_x = view_x;
    fx.view_y = view_y;
    fx.rng = seed;
    CampaignFx_InitCrossing();
}

void campaign_world_fx_clear_queue()
{
    fx.queued = 0;
}

void campaign_world_fx_frame(int32_t view_x, int32_t view_y)
{
    fx.queued = 0;
    fx.view_x = view_x;
    fx.view_y = view_y;
    CampaignFx_UpdateCrossing();
    for (uint32_t slot = kFxFirstOther; slot < kFxSlots; ++slot) {
        FxSprite& sprite = fx.sprites[slot];
        if (sprite.file == nullptr)
            continue;
        fx_queue(slot, sprite.x, sprite.y);
        CampaignFx_Advance(sprite);
    }
}

uint32_t CampaignFx_BurstRight(uint32_t mission, int32_t view_x, int32_t view_y)
{
    return fx_burst(mission, kFxBurstRight, view_x, view_y);
}

uint32_t CampaignFx_BurstLeft(uint32_t mission, int32_t view_x, int32_t view_y)
{
    return fx_burst(mission, kFxBurstLeft, view_x, view_y);
}

uint32_t CampaignFx_BurstUp(uint32_t mission, int32_t view_x, int32_t view_y)
{
    return fx_burst(mission, kFxBurstUp, view_x, view_y);
}

uint32_t campaign_world_fx_arrival(uint32_t mission, int32_t view_x, int32_t view_y)
{
    int32_t x = 0;
    int32_t y = 0;
    campaign_marker(mission, &x, &y);
    const uint32_t slot = fx_spawn(fx_arrival(), 0, kFxArrivalLayer, kFxArrivalAttr, x + 8 - view_x, y + 16 - view_y);
    return slot < kFxSlots ? 1 : 0;
}

int campaign_world_fx_busy()
{
    for (uint32_t slot = kFxFirstOther; slot < kFxSlots; ++slot)
        if (fx.sprites[slot].file != nullptr)
            return 1;
    return 0;
}

void campaign_world_fx_draw(uint32_t* pixels, int above)
{
    for (uint32_t layer = kFxLayers; layer-- > 0;) {
        for (uint32_t i = 0; i < fx.queued; ++i) {
            const FxDraw& entry = fx.queue[i];
            const bool below = (entry.attr >> 10 & 3u) != 0;
            if (entry.layer != layer || below == (above != 0))
                continue;
            fx_draw_entry(pixels, entry);
        }
    }
}

void port_front_campaign_effects(CampaignFxSnapshot* snapshot)
{
    *snapshot = CampaignFxSnapshot {};
    for (uint32_t i = 0; i < kFxDrifters; ++i) {
        snapshot->drift_x[i] = fx.drift_x[i];
        snapshot->drift_y[i] = fx.drift_y[i];
        snapshot->drift_state[i] = fx.drift_state[i];
        snapshot->drift_wait[i] = fx.drift_wait[i];
    }
    for (uint32_t slot = 0; slot < kFxSlots; ++slot) {
        if (fx.sprites[slot].file == nullptr)
            continue;
        snapshot->active_slots |= 1u << slot;
        if (slot >= kFxFirstOther)
            ++snapshot->other_sprites;
        for (uint32_t i = 0; i < kFxDrifters; ++i)
            if (fx.drift_slot[i] == slot)
                snapshot->drift_command[i] = fx.sprites[slot].command;
    }
    snapshot->queued = fx.queued;
    snapshot->rng = fx.rng;
    const CampaignScreenState& screen = campaign_screen();
    snapshot->bursts = screen.bursts;
    snapshot->arrivals = screen.arrivals;
    snapshot->return_stage = screen.return_stage;
    snapshot->return_age = screen.return_age;
    snapshot->done_mask = screen.done_mask;
}
