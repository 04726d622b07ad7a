// The COs' reactions in the battle cutscene: each side's mood before the fight and after it, the quote a CO says
// when its outcome mood is not neutral, and the frame panel that shakes in the centre when a human player's unit
// destroyed the other. When the fight has finished, the reaction starts (reaction_start); 16 frames later its
// zoom task positions the reaction sprites every scene frame, and they are queued and drawn over the scene.
//
// Faults (a full sprite queue, a palette or affine group out of range, an oversized or out-of-range sprite list) set
// the cutscene's `failed` flag and report their text (cutscene_data.h); the frame completes and the driver ends the
// cutscene after it.
#pragma once

#include <cstdint>

// Moods: neutral, happy, angry.
inline constexpr uint32_t kMoodNeutral = 0;
inline constexpr uint32_t kMoodHappy = 1;
inline constexpr uint32_t kMoodAngry = 2;
// The reaction sprites show from this many frames after the reaction's start.
inline constexpr uint32_t kReactionSpriteDelay = 16;

// One queued sprite list.
struct ReactionDraw {
    int32_t priority; // 0..2: 2 is drawn first, 0 last (on top)
    int32_t x; // 9-bit signed
    int32_t y; // -64..191
    const uint16_t* list; // a count (at most 32) and count entries of three sprite attribute words
    int32_t tileBase; // added to every entry's tile number
    int32_t affine; // drawn through the reaction's matrix
};

// The zoom task's record.
struct ReactionZoomTask {
    int16_t frameCount;
    uint16_t shakeStep;
    uint16_t kind; // the frame kind
    uint16_t amplitude;
    uint32_t colourCounter;
    uint16_t colourSlot;
};

// The reaction's work record: the frame panel shown (0 none) and, per side, 1 when the side shows a quote.
struct ReactionWork {
    uint8_t frameKind;
    uint8_t quoteShown[2];
};

// The reaction's state.
struct ReactionState {
    uint32_t started;
    uint32_t epoch;
    uint32_t completed;
    uint32_t startMood[2];
    uint32_t mood[2];
    uint32_t quote[2];
    int16_t matrix[4];
    ReactionZoomTask zoom;
    ReactionDraw draws[8];
    uint32_t drawCount;
};

// The reaction's state, its work record and buffers (one record; the registered reset clears all but the file's bytes,
// which are read only up to reaction_file_size, and sets the reaction's epoch to none).
struct BattleReactionState {
    ReactionWork port_battle_reaction_work {};
    // The colours the frame panel cycles through.
    uint16_t port_battle_reaction_palette[16] {};
    ReactionState reaction {};
    uint8_t reaction_obj[16384] {};
    uint16_t reaction_palette[256] {};
    // The frame panel's sprite list, read from the cutscene image when the zoom task is set up.
    uint16_t reaction_panel[1 + 3 * 32] {};
    // The reaction file as loaded, and the CO portraits' palettes (HUD palettes 10 and 11).
    uint8_t reaction_file[8192] {};
    uint64_t reaction_file_size = 0;
    uint16_t reaction_portrait_palettes[2][16] {};
};
extern BattleReactionState battle_reaction_state;

// Decisions on the current scene (battle_scene.h).
uint32_t Battle_GetStartMood(uint32_t side);
uint32_t Battle_GetSideMood(uint32_t side);
uint32_t Battle_PickHappyQuote(uint32_t side);
uint32_t Battle_PickAngryQuote(uint32_t side);
uint32_t Battle_PickFrame();
uint32_t Battle_GetSideUnitType(uint32_t side);
uint32_t Battle_IsArmyNotHuman(uint32_t army);

// The reaction's start at cutscene frame `epoch`, and its state.
void reaction_start(uint32_t epoch);
int reaction_started();
uint32_t reaction_epoch();
// One scene frame of the reaction (from kReactionSpriteDelay frames after its start): the zoom task is set up on
// the first such frame, then it queues this frame's sprites, which are drawn into `pixels`.
void reaction_frame(uint32_t* pixels, uint32_t frame);

// The zoom task.
void BattleCueTask_Setup(ReactionZoomTask* task);
void BattleZoomTask_Update(ReactionZoomTask* task);
// The sprite queue and the services the zoom task uses.
void PortBattleReaction_Queue(int32_t priority, int32_t x, int32_t y, const uint16_t* list, int32_t tileBase);
void PortBattleReaction_QueueAt(int32_t priority, int32_t x, int32_t y, const uint16_t* list, int32_t tileBase);
void PortBattleReaction_Palette(const void* source, uint32_t offset, uint32_t length);
void PortBattleReaction_Affine(uint32_t group, int16_t pa, int16_t pb, int16_t pc, int16_t pd);
// Draws the queued lists into the 256 x 192 screen.
void reaction_render(uint32_t* pixels);

// The reaction's sprite tiles and palettes (16,384 bytes; 16 palettes of 16 colours), the queue, the matrix.
uint8_t* reaction_obj_tiles();
uint16_t* reaction_sprite_palette();
uint32_t reaction_queue_count();
const ReactionDraw* reaction_queue();
const int16_t* reaction_affine_matrix();

// Queries for tests and diagnostics (0 for a side above 1).
uint32_t port_cutscene_reaction_started();
uint32_t port_cutscene_reaction_visible();
uint32_t port_cutscene_reaction_kind();
uint32_t port_cutscene_reaction_mood(uint32_t side);
uint32_t port_cutscene_reaction_start_mood(uint32_t side);
uint32_t port_cutscene_reaction_quote(uint32_t side);

// Clears the whole reaction state.
void reaction_reset();
// Decides and loads everything of the reaction: the reaction file "res_battle_lang_E" (folder "battle"), the frame
// panel and its colours (from the raw HUD file), the quotes and backing sprites, and per side the CO portraits of
// the mood before the fight and of the outcome into the HUD tiles (304 + 30 side, and 60 tiles further). 0, or -1
// at the first failure.
int reaction_load(const uint8_t* hudRaw, uint64_t hudSize, uint8_t* hudTiles);
// Loads one CO portrait of a side's CO in a mood into the HUD tiles at `tileSlot` (30 tiles from the folder
// "syogun", decoding to exactly 960 bytes) and its palette; 0 or -1.
int reaction_load_portrait(uint32_t side, uint32_t mood, uint32_t tileSlot, uint8_t* hudTiles);
// The palette of a side's portraits (HUD palette 10 + side).
const uint16_t* reaction_portrait_palette(uint32_t side);
