// The intro's work record: everything the opening scenes and their task functions keep between frames (the scene
// variables, background 3's affine parameters, the entry records, the slot and entry-task tables, the block-map
// view, the clock and the timed-event flags), 9,592 bytes, zero at each start of the runtime.
#pragma once

#include "game/intro/intro_tasks.h"

#include <cstdint>

// Slots of started script tasks, entry tasks and entry records, timed events.
inline constexpr uint32_t kIntroSlots = 32;
inline constexpr uint32_t kIntroEntryTasks = 24;
inline constexpr uint32_t kIntroEntryRecords = 7;
inline constexpr uint32_t kIntroTimedEvents = 40;
// Bytes of the record and of its scene work area.
inline constexpr uint32_t kIntroStateBytes = 9592;
inline constexpr uint32_t kIntroSceneAreaBytes = 160;
// Entry-task flags.
inline constexpr uint32_t kIntroEntryRunning = 1;
inline constexpr uint32_t kIntroEntryPaused = 2;

// Background 3's rotation and scale.
struct IntroBg3Params {
    int32_t centre_x, centre_y;
    int16_t x, y; // the screen point the centre is placed at
    int16_t scale_x, scale_y; // 256 = 1:1
    int16_t angle; // 256 steps a turn
};

// One entry picture of the last scene.
struct IntroEntry {
    int32_t active, texture, grey, x, y, width, height;
};

// The view of the map block builder.
struct IntroBlockView {
    int32_t width, height; // blocks of 32 x 32 map entries
    int32_t x, y; // pixels
    int32_t scroll_x, scroll_y; // the remainder last written
    uint16_t* blocks; // the block map (block_buffer)
    uint8_t* unpack; // the unpack buffer
};

struct IntroStateFields {
    uint8_t* palette_save; // points at `saved_palette`
    int32_t elapsed; // frames since the scene's clock started
    uint32_t events[kIntroTimedEvents]; // the scene work area: the timed-event flags, cleared at each scene start
    IntroBg3Params bg3;
    IntroEntry entries[kIntroEntryRecords];
    int32_t vars[6]; // the scene variables A to F
    uint32_t bg3_buffers[2]; // the wallpapers' double buffer: the half shown, the mark of a loaded wallpaper
    IntroTask* slots[kIntroSlots];
    uint32_t slot_flags[kIntroSlots];
    IntroTask* entry_tasks[kIntroEntryTasks];
    uint32_t entry_flags[kIntroEntryTasks];
    IntroBlockView view;
    uint32_t pending; // the scene's pending-change word
    uint8_t saved_palette[1024];
};

static_assert(sizeof(IntroStateFields::events) == kIntroSceneAreaBytes);

struct IntroState : IntroStateFields {
    uint8_t reserved[kIntroStateBytes - sizeof(IntroStateFields)];
};
static_assert(sizeof(IntroState) == kIntroStateBytes);

// Index of each scene variable.
enum IntroSceneVar : uint32_t { kVarA = 0, kVarB, kVarC, kVarD, kVarE, kVarF };

// The record (B_data_ov004_022bf158 points at it).
extern IntroState intro_state;
// NOLINTNEXTLINE(readability-identifier-naming)
extern IntroState* const B_data_ov004_022bf158;

// The map sizes in bytes by screen size of affine layers and of text layers (intro data items 0x022bdc84 and
// 0x022bdc94), zero until the intro's data is bound.
struct IntroMapSizesState {
    uint32_t intro_affine_map_sizes[4] = {};
    uint32_t intro_text_map_sizes[4] = {};
};
extern IntroMapSizesState intro_map_sizes;

// Clears the record and points its palette save area at its own copy.
void port_intro_state_clear();
// Returns the record and the tables to their state at program start.
void port_intro_state_reset();
