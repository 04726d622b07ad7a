/*
 * Presents the outcome of a battle: an optional shaking panel, a quote for each side whose mood is
 * not neutral, and the CO portraits for the HUD. reaction_load comes first: it clears the shared
 * battle_reaction_state, derives frame kind, moods and quotes from the scene's two sides, and
 * decodes the art into sprite and HUD tiles. reaction_start must follow it, because the load's
 * reset clears the started flag and the epoch. From then on reaction_frame waits out a delay, lets
 * the zoom task fill a small draw queue, and composes that queue onto the screen in software.
 */
#include "game/cutscene/battle_reaction.h"

#include "game/cutscene/battle_scene.h"
#include "game/cutscene/cutscene_data.h"
#include "game/rules/battle_state.h"
#include "game/rules/co_select.h"
#include "game/rules/combat.h"
#include "game/rules/map_load.h"
#include "game/rules/map_objects.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/lz77.h"

#include <cstring>

// Holds both what reaction_load prepares once and what changes per frame (zoom task, draw queue,
// matrix). The functions below hand data to each other through it, so their order of calls
// matters.
BattleReactionState battle_reaction_state;

namespace {

// The reaction file's streams: the frame panels of kinds 1..3, the backing sprites (ground, air) of each side.
constexpr uint32_t kReactionPanelStreams[3] = { 0, 860, 1740 };
constexpr uint32_t kReactionBackingGround[2] = { 2688, 2924 };
constexpr uint32_t kReactionBackingAir[2] = { 3160, 3392 };
// Where the streams decode to in the sprite tiles: the quotes and backing sprites of each side.
constexpr uint32_t kReactionQuoteTiles[2] = { 0x2000, 0x2400 };
constexpr uint32_t kReactionBackingTiles[2] = { 0x1800, 0x1C00 };
// The reaction colours of the frame kinds in the HUD file, and the HUD tile slots of the portraits.
constexpr uint32_t kReactionHudColours = 0xBD0;
// These must agree with the portrait tiles battle_hud_layout names: 304 and 334 before the fight,
// and 60 slots further on, 364 and 394, once the reaction has started.
constexpr uint32_t kReactionPortraitSlots[2] = { 304, 334 };
constexpr uint32_t kReactionOutcomeSlots = 60;
// A portrait: 30 tiles.
constexpr uint64_t kReactionPortraitBytes = 960;
// Portrait names: 4 bytes each, 6 per CO (two pictures of three moods); palettes: 8 per CO.
constexpr uint32_t kReactionMoodNamesPerCo = 6;
constexpr uint32_t kReactionMoodPalettesPerCo = 8;
constexpr uint32_t kReactionCoIdMask = 0x7F;
// A CO byte with this bit set skips the saved variants and takes picture 0 with palette
// kReactionFixedPalette.
constexpr uint32_t kReactionCoFixedVariant = 0x80;
constexpr uint32_t kReactionFixedPalette = 7;

constexpr uint32_t kReactionNoEpoch = 0xFFFFFFFFu;
// A frame queues at most five draws: the panel, then a quote and a backing sprite for each of two
// sides.
constexpr uint32_t kReactionQueueSize = 8;
// Most sprites a list may hold. It limits both the copy of the panel list and what reaction_render
// accepts.
constexpr uint32_t kReactionListMax = 32;
constexpr uint32_t kReactionPanelList = 0x023696ACu;
// The list of the quotes and their backing sprites: one 64 x 32 sprite (wide shape, size 3) at (0, 0).
constexpr uint16_t port_battle_reaction_pair[4] = { 1, 0x4000, 0xC000, 0 }; // NOLINT(readability-identifier-naming)
// Quote offsets in the reaction file.
constexpr uint16_t kQuoteA = 3624;
constexpr uint16_t kQuoteB = 3828;
constexpr uint16_t kQuoteC = 4056;
constexpr uint16_t kQuoteD = 4268;
constexpr uint16_t kQuoteE = 4456;
constexpr uint16_t kQuoteF = 4648;
constexpr uint16_t kQuoteG = 4844;
constexpr uint16_t kQuoteH = 5048;
// The last CO id with a row of its own; larger ids use the row after it.
constexpr uint32_t kReactionLastCo = 27;
// Displayed HP of a full unit: 91..100.
constexpr uint32_t kFullHpFirst = 91;
constexpr uint32_t kFullHpLast = 100;
// The base damage up to which a destroyed unit gets the middle panel.
constexpr int32_t kPanelWeakDamage = 20;
// The zoom: frames of the zoom-in, the start scale, the sprites' matrix factor, and the sine table's entries of the
// cosine and sine of the sprites' angle (always 0).
constexpr int32_t kZoomFrames = 8;
constexpr int32_t kZoomStartScale = 2;
constexpr int32_t kZoomMatrixFactor = 16;
constexpr uint32_t kZoomCosineEntry = 64;
constexpr uint32_t kZoomSineEntry = 0;
// The panel's shake steps (x, y in amplitudes) and its centre.
constexpr int8_t kPanelShake[9][2]
    = { { 0, 0 }, { 1, -1 }, { -1, 1 }, { 1, 1 }, { -1, -1 }, { 1, 0 }, { 0, -1 }, { -1, 0 }, { 0, 1 } };
constexpr int32_t kPanelX = 128;
constexpr int32_t kPanelY = 96;
// The quotes' places: left and right x, y of a ground and an air side.
constexpr int32_t kQuoteLeftX = 32;
constexpr int32_t kQuoteRightX = 160;
constexpr int32_t kQuoteGroundY = 40;
constexpr int32_t kQuoteAirY = 120;
// Tile bases of the quotes and of their backing sprites, left and right.
constexpr int32_t kQuoteTiles[2] = { 256, 288 };
// Tile bases are the decode offsets divided by 32 bytes a tile: 0x1800 / 32 = 192 and 0x1C00 / 32
// = 224 here, 0x2000 / 32 = 256 for the left quote. Change an offset and its base together.
constexpr int32_t kBackingTiles[2] = { 192, 224 };
// Sprite sizes by shape (square, wide, tall) and size.
constexpr uint8_t kSpriteSize[3][4][2] = { { { 8, 8 }, { 16, 16 }, { 32, 32 }, { 64, 64 } },
    { { 16, 8 }, { 32, 8 }, { 32, 16 }, { 64, 32 } }, { { 8, 16 }, { 8, 32 }, { 16, 32 }, { 32, 64 } } };

// A quote choice: one, two or three offsets.
struct QuoteChoice {
    // How many entries of `offsets` count, 1 to 3. The rest are zero and are not picked.
    uint8_t count;
    uint16_t offsets[3];
};
// By CO id 0..27, then the row of ids 28 and above.
constexpr QuoteChoice kHappyQuotes[29] = {
    { 3, { kQuoteA, kQuoteB, kQuoteC } }, { 3, { kQuoteA, kQuoteB, kQuoteC } }, { 3, { kQuoteA, kQuoteB, kQuoteC } },
    { 3, { kQuoteA, kQuoteB, kQuoteC } }, { 3, { kQuoteA, kQuoteB, kQuoteC } }, { 3, { kQuoteA, kQuoteB, kQuoteC } },
    { 3, { kQuoteA, kQuoteB, kQuoteC } }, { 3, { kQuoteA, kQuoteB, kQuoteC } }, { 3, { kQuoteA, kQuoteB, kQuoteC } },
    { 2, { kQuoteH, kQuoteA } }, // 9
    { 3, { kQuoteA, kQuoteB, kQuoteC } }, // 10
    { 2, { kQuoteH, kQuoteD } }, // 11
    { 1, { kQuoteH } }, // 12
    { 2, { kQuoteD, kQuoteC } }, // 13
    { 1, { kQuoteD } }, // 14
    { 1, { kQuoteH } }, // 15
    { 3, { kQuoteA, kQuoteB, kQuoteC } }, { 3, { kQuoteA, kQuoteB, kQuoteC } }, // 16, 17
    { 1, { kQuoteA } }, { 1, { kQuoteA } }, // 18, 19
    { 3, { kQuoteA, kQuoteB, kQuoteC } }, { 3, { kQuoteA, kQuoteB, kQuoteC } }, // 20, 21
    { 1, { kQuoteA } }, // 22
    { 3, { kQuoteA, kQuoteB, kQuoteC } }, { 3, { kQuoteA, kQuoteB, kQuoteC } }, // 23, 24
    { 2, { kQuoteD, kQuoteA } }, { 2, { kQuoteD, kQuoteA } }, // 25, 26
    { 1, { kQuoteD } }, // 27
    { 1, { kQuoteA } }, // 28 and above
};
// Rows follow the same order as kHappyQuotes. Both tables need kReactionLastCo + 2 rows, as
// reaction_pick sends every larger id to the last one.
constexpr QuoteChoice kAngryQuotes[29] = {
    { 3, { kQuoteE, kQuoteF, kQuoteG } }, // 0
    { 2, { kQuoteG, kQuoteF } }, // 1
    { 2, { kQuoteG, kQuoteE } }, { 2, { kQuoteG, kQuoteE } }, // 2, 3
    { 3, { kQuoteE, kQuoteF, kQuoteG } }, { 3, { kQuoteE, kQuoteF, kQuoteG } }, // 4, 5
    { 2, { kQuoteH, kQuoteG } }, // 6
    { 3, { kQuoteE, kQuoteF, kQuoteG } }, { 3, { kQuoteE, kQuoteF, kQuoteG } }, // 7, 8
    { 2, { kQuoteH, kQuoteE } }, // 9
    { 3, { kQuoteE, kQuoteF, kQuoteG } }, // 10
    { 1, { kQuoteH } }, { 1, { kQuoteH } }, // 11, 12
    { 2, { kQuoteG, kQuoteE } }, // 13
    { 1, { kQuoteH } }, { 1, { kQuoteH } }, // 14, 15
    { 3, { kQuoteE, kQuoteF, kQuoteG } }, { 3, { kQuoteE, kQuoteF, kQuoteG } }, // 16, 17
    { 2, { kQuoteH, kQuoteE } }, // 18
    { 3, { kQuoteF, kQuoteG, kQuoteH } }, // 19
    { 1, { kQuoteH } }, // 20
    { 3, { kQuoteE, kQuoteF, kQuoteG } }, // 21
    { 2, { kQuoteH, kQuoteE } }, // 22
    { 3, { kQuoteE, kQuoteF, kQuoteG } }, { 3, { kQuoteE, kQuoteF, kQuoteG } }, // 23, 24
    { 2, { kQuoteG, kQuoteF } }, // 25
    { 2, { kQuoteG, kQuoteE } }, // 26
    { 2, { kQuoteH, kQuoteF } }, // 27
    { 1, { kQuoteH } }, // 28 and above
};

// Only the low bit of `side` counts, so `side ^ 1` gives the opponent. The scene pointer must be
// set before any mood, quote or frame is worked out.
const BattleSceneSide& reaction_side(uint32_t side)
{
    return battle_scene_state.Ov002_gBattleScene->sceneSides[side & 1];
}

// HP as the HUD shows it: 0, or 1..10.
uint32_t reaction_displayed(uint32_t hp)
{
    // Rounds up, so a surviving unit never shows 0: 1 gives 1, 90 gives 9, 91 gives 10.
    return (hp + 9) / 10;
}

// A choice of two takes the first offset on a draw of 1; a choice of three the draw's offset.
uint32_t reaction_pick(const QuoteChoice* table, uint32_t side)
{
    // Drops the fixed-variant bit, so both variants of a CO share a row of quotes.
    const uint32_t co = reaction_side(side).coByte & 0x7Fu;
    const QuoteChoice& choice = table[co > kReactionLastCo ? kReactionLastCo + 1 : co];
    // A single quote takes no random draw. The number of draws used by a load therefore depends on
    // the COs and moods, which matters to anything sharing the generator.
    if (choice.count == 1)
        return choice.offsets[0];
    if (choice.count == 2)
        return Rng_Range(0, 1) == 1 ? choice.offsets[0] : choice.offsets[1];
    return choice.offsets[Rng_Range(0, 2) & 3];
}

// The 9-bit signed value of x, and y's low 8 bits with 192..255 taken as -64..-1.
int32_t reaction_x(int32_t x)
{
    // For example 0x1F0 is 496, which becomes -16, so a sprite can hang over the left edge.
    const int32_t low = x & 0x1FF;
    return low >= 0x100 ? low - 0x200 : low;
}
int32_t reaction_y(int32_t y)
{
    // The split at 192 keeps every visible row positive: 191 stays 191, while 250 becomes -6. Bits
    // above the low eight are dropped, which lets callers carry a flag in bit 8.
    const int32_t low = y & 0xFF;
    return low >= 192 ? low - 256 : low;
}

// Appends a draw with its position wrapped to sprite coordinates. The list is kept by pointer, not
// copied, so it must stay valid until reaction_render has run. A full queue drops the draw and
// marks the cutscene failed.
void reaction_push(int32_t priority, int32_t x, int32_t y, const uint16_t* list, int32_t tileBase, int32_t affine)
{
    if (battle_reaction_state.reaction.drawCount >= kReactionQueueSize) {
        port_cutscene_set_failed();
        port_task_fault_survived("battle reaction queue full");
        return;
    }
    battle_reaction_state.reaction.draws[battle_reaction_state.reaction.drawCount++]
        = { priority, reaction_x(x), reaction_y(y), list, tileBase, affine };
}

// Draws one sprite of a list; false when its tiles run out of the sprite memory (the rest of the list is left).
bool reaction_sprite(uint32_t* pixels, const ReactionDraw& draw, const uint16_t* attributes)
{
    // Shape and size sit in the top two bits of the first two attributes: 0x4000 and 0xC000 give
    // shape 1 and size 3, a 64 x 32 sprite.
    const uint32_t shape = attributes[0] >> 14;
    const uint32_t size = attributes[1] >> 14;
    // Shape 3 has no row in kSpriteSize. Returning true skips just this sprite and lets the list
    // go on.
    if (shape == 3)
        return true;
    const int32_t w = kSpriteSize[shape][size][0];
    const int32_t h = kSpriteSize[shape][size][1];
    const int32_t ox = reaction_x(attributes[1]);
    // Within a list the y offset is a plain signed byte, 0xF0 being -16, unlike the queue's y,
    // which wraps at 192.
    const auto oy = static_cast<int8_t>(attributes[0] & 0xFFu);
    const int32_t left = draw.x + ox;
    const int32_t top = draw.y + oy;
    const int32_t tile = static_cast<int32_t>(attributes[2] & 0x3FFu) + draw.tileBase;
    const uint32_t palette = attributes[2] >> 12;
    const bool flipX = (attributes[1] & 0x1000u) != 0;
    const bool flipY = (attributes[1] & 0x2000u) != 0;
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            int32_t tx = i;
            int32_t ty = j;
            // Walks the screen pixels of the box and asks the matrix which texel each one shows,
            // measured from the sprite's centre. Factors are in 1/256, so 256 keeps the size and
            // 512 halves it.
            if (draw.affine != 0) {
                const int32_t dx = i - w / 2;
                const int32_t dy = j - h / 2;
                tx = ((battle_reaction_state.reaction.matrix[0] * dx + battle_reaction_state.reaction.matrix[1] * dy)
                         >> 8)
                    + w / 2;
                ty = ((battle_reaction_state.reaction.matrix[2] * dx + battle_reaction_state.reaction.matrix[3] * dy)
                         >> 8)
                    + h / 2;
                // A shrunken sprite leaves the outer part of its box without texels. The box
                // itself does not grow, so an enlarged sprite would be cut off at its edges.
                if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                    continue;
            } else {
                // Flips apply only without the matrix; the affine branch ignores both flip bits.
                tx = flipX ? w - 1 - i : i;
                ty = flipY ? h - 1 - j : j;
            }
            const int32_t x = left + i;
            const int32_t y = top + j;
            // Clips to the screen before any tile is read, so parts outside it cannot raise the
            // range fault below.
            if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight)
                continue;
            // Tiles of a sprite follow each other row by row, 32 bytes each, 4 bytes a texel row.
            // With w = 64, tile 256, tx = 10 and ty = 9, the tile is 256 + 1 + 8 = 265 and the
            // byte 265 * 32 + 1 + 4 = 8485.
            const int64_t byte
                = (static_cast<int64_t>(tx / 8) + (w / 8) * (ty / 8) + tile) * 32 + (tx / 2 % 4) + 4 * (ty % 8);
            if (byte < 0 || byte >= static_cast<int64_t>(sizeof battle_reaction_state.reaction_obj)) {
                port_cutscene_set_failed();
                port_task_fault_survived("battle reaction OBJ range");
                return false;
            }
            const uint8_t pair = battle_reaction_state.reaction_obj[byte];
            const uint32_t texel = nibble_pixel(pair, tx);
            // Texel 0 is transparent and leaves whatever was painted before.
            if (texel != 0)
                pixels[y * kScreenWidth + x]
                    = bgr555_scaled(battle_reaction_state.reaction_palette[16 * palette + texel]);
        }
    }
    return true;
}

} // namespace

// Judges the displayed HP before the fight. A side that does not fire is angry unless it leads by
// at least 3: 7 against 5 is angry, 8 against 5 neutral. When both fire, a side is angry if both
// show 4 or less or if it trails by 4 or more, as with 5 against 9.
uint32_t Battle_GetStartMood(uint32_t side)
{
    const BattleSceneSide& own = reaction_side(side);
    const BattleSceneSide& other = reaction_side(side ^ 1);
    if (own.coByte == 0)
        return kMoodNeutral;
    const uint32_t m = reaction_displayed(own.hpBefore);
    const uint32_t o = reaction_displayed(other.hpBefore);
    if (own.fires == 0)
        return m < o + 3 ? kMoodAngry : kMoodNeutral;
    if (other.fires == 0)
        return kMoodNeutral;
    return (m <= 4 && o <= 4) || o >= m + 4 ? kMoodAngry : kMoodNeutral;
}

// Judges the HP after the fight. The side's own loss is tested first, so if both sides are
// destroyed, both are angry and neither is happy. With both alive, trailing by 4 displayed HP is
// angry: 3 against 7 is, 4 against 7 is neutral.
uint32_t Battle_GetSideMood(uint32_t side)
{
    const BattleSceneSide& own = reaction_side(side);
    const BattleSceneSide& other = reaction_side(side ^ 1);
    if (own.coByte == 0)
        return kMoodNeutral;
    if (own.hpAfter == 0)
        return kMoodAngry;
    if (other.hpAfter == 0)
        return kMoodHappy;
    return reaction_displayed(other.hpAfter) >= reaction_displayed(own.hpAfter) + 4 ? kMoodAngry : kMoodNeutral;
}

uint32_t Battle_PickHappyQuote(uint32_t side)
{
    return reaction_pick(kHappyQuotes, side);
}

uint32_t Battle_PickAngryQuote(uint32_t side)
{
    return reaction_pick(kAngryQuotes, side);
}

// Folds the scene's unit variants back into rule unit types, which the rule lookups in
// Battle_PickFrame take. An unknown kind beyond kTypeLast falls back to kTypeFoot.
uint32_t Battle_GetSideUnitType(uint32_t side)
{
    const uint32_t kind = reaction_side(side).unitKind;
    switch (kind) {
    case kSceneVariantWetHeavyFoot: return kTypeHeavyFoot;
    case kSceneVariantAntiGround: return kTypeAntiAir;
    case kSceneVariantPipeGround: return kTypeRareraderu;
    case kSceneVariantStealthStrike: return kTypeStealth;
    case kSceneVariantDived: return kTypeSub;
    default: return kind <= kTypeLast ? kind : kTypeFoot;
    }
}

// Takes the first player, counting from 1, whose army matches. If none does, `found` stays 0 and
// the controller of entry 0 decides the answer.
uint32_t Battle_IsArmyNotHuman(uint32_t army)
{
    const BattleState& state = rules::battle();
    const uint32_t players = Map_GetLoadedPlayerCount();
    uint32_t found = 0;
    for (uint32_t p = 1; p <= players && p <= kPlayerCount; ++p) {
        if (state.players_ptr[p].army == army) {
            found = p;
            break;
        }
    }
    return state.players_ptr[found].controller != kControllerHuman ? 1 : 0;
}

// Kind 0 means no panel: both sides survived, both fell, or the survivor's army is not human. Kind
// 3 needs a victim that was at 91 to 100 HP, of a type above kTypeHeavyFoot and armed. Otherwise
// the survivor's best base damage decides: 20 gives kind 2, 21 gives kind 1. The result is also
// stored for the zoom task and the HUD-side queries.
uint32_t Battle_PickFrame()
{
    uint32_t kind = 0;
    const bool leftDown = reaction_side(0).hpAfter == 0;
    const bool rightDown = reaction_side(1).hpAfter == 0;
    // True only when exactly one side was destroyed, so `destroyed` and `survivor` are well
    // defined below.
    if (leftDown != rightDown) {
        const uint32_t destroyed = leftDown ? 0 : 1;
        const uint32_t survivor = destroyed ^ 1;
        const uint32_t lostType = Battle_GetSideUnitType(destroyed);
        const uint32_t hpBefore = reaction_side(destroyed).hpBefore;
        if (Battle_IsArmyNotHuman(reaction_side(survivor).army) != 0)
            kind = 0;
        else if (hpBefore >= kFullHpFirst && hpBefore <= kFullHpLast && lostType > kTypeHeavyFoot
            && UnitType_GetAttackKind(lostType) != kAttackUnarmed)
            kind = 3;
        else
            kind = UnitType_BestBaseDamage(Battle_GetSideUnitType(survivor), lostType) <= kPanelWeakDamage ? 2 : 1;
    }
    battle_reaction_state.port_battle_reaction_work.frameKind = static_cast<uint8_t>(kind);
    return kind;
}

// Sets the cutscene frame from which the delay in reaction_frame is counted. Call it after
// reaction_load.
void reaction_start(uint32_t epoch)
{
    battle_reaction_state.reaction.started = 1;
    battle_reaction_state.reaction.epoch = epoch;
}

int reaction_started()
{
    return static_cast<int>(battle_reaction_state.reaction.started);
}

uint32_t reaction_epoch()
{
    return battle_reaction_state.reaction.epoch;
}

// Does nothing until the reaction has started and kReactionSpriteDelay frames have passed since
// the epoch. The started test has to come first, because the epoch of an idle reaction is the
// largest 32-bit value and adding to it wraps round.
void reaction_frame(uint32_t* pixels, uint32_t frame)
{
    if (battle_reaction_state.reaction.started == 0
        || frame < battle_reaction_state.reaction.epoch + kReactionSpriteDelay)
        return;
    // `completed` marks that the setup has run, not that the reaction is over. It guards the zoom
    // task against being restarted on every frame, and port_cutscene_reaction_visible reports it.
    if (battle_reaction_state.reaction.completed == 0) {
        battle_reaction_state.reaction.zoom = ReactionZoomTask {};
        battle_reaction_state.reaction.zoom.kind = battle_reaction_state.port_battle_reaction_work.frameKind;
        BattleCueTask_Setup(&battle_reaction_state.reaction.zoom);
        battle_reaction_state.reaction.completed = 1;
    }
    // Empties the queue before refilling it; without this the draws of earlier frames would add up
    // until the queue is full.
    battle_reaction_state.reaction.drawCount = 0;
    BattleZoomTask_Update(&battle_reaction_state.reaction.zoom);
    reaction_render(pixels);
}

// Prepares the task once its `kind` is set. Kinds 1 to 3 shake by 2, 4 or 6 pixels and animate
// colour 2, 3 or 4. Kind 0 keeps the zeros the caller's fresh task has.
void BattleCueTask_Setup(ReactionZoomTask* task)
{
    if (task->kind >= 1 && task->kind <= 3) {
        task->amplitude = static_cast<uint16_t>(2 * task->kind);
        task->colourSlot = static_cast<uint16_t>(task->kind + 1);
    }
    task->frameCount = 0;
    task->colourCounter = 0;
    battle_reaction_state.reaction_panel[0] = static_cast<uint16_t>(rd16(kReactionPanelList));
    // Limits only the copy. The count in reaction_panel[0] stays as read, so a list of more than
    // 32 sprites is later refused by reaction_render instead of being drawn in part.
    const uint32_t entries = battle_reaction_state.reaction_panel[0] < kReactionListMax
        ? battle_reaction_state.reaction_panel[0]
        : kReactionListMax;
    for (uint32_t i = 0; i < 3 * entries; ++i)
        battle_reaction_state.reaction_panel[1 + i] = static_cast<uint16_t>(rd16(kReactionPanelList + 2 + 2 * i));
}

// Advances the reaction by one frame: queues the panel if there is one, then sets the shared
// matrix and queues the quotes with their backings. It only queues, so reaction_render must
// follow.
void BattleZoomTask_Update(ReactionZoomTask* task)
{
    if (task->kind != 0) {
        const int32_t a = task->amplitude;
        // Steps 0 to 8 walk the shake table once; after that the step stays at 9 and reads row 0,
        // the panel's centre. With kind 3, step 1 puts the panel at (134, 90).
        const uint32_t step = task->shakeStep <= 8 ? task->shakeStep : 0;
        PortBattleReaction_QueueAt(0, kPanelX + a * kPanelShake[step][0], kPanelY + a * kPanelShake[step][1],
            battle_reaction_state.reaction_panel, 0);
        if (task->shakeStep <= 8)
            ++task->shakeStep;
        // Replaces one sprite colour every fourth frame. The mask walks 16 colours, so the cycle
        // repeats after 64 frames.
        if (task->frameCount % 4 == 0) {
            PortBattleReaction_Palette(&battle_reaction_state.port_battle_reaction_palette[task->colourCounter & 15u],
                512 + 2u * task->colourSlot, 2);
            ++task->colourCounter;
        }
    }
    // z is the scale, 256 being full size; once n passes kZoomFrames it stays there.
    const int32_t n = task->frameCount;
    int32_t z = 256;
    if (n <= kZoomFrames)
        z = Math_Ease(0, kZoomStartScale, 256, n, kZoomFrames);
    // Pushes the quotes outwards while they are small. At z = 128, d is 16 and e is 8: the left
    // quote stands at x 16, the right at 176, a ground side's at y 32 and an air side's at 128.
    const int32_t d = (256 - z) / 8;
    const int32_t e = (256 - z) / 16;
    // The matrix maps screen to texels, so it holds the inverse of the scale: dividing by z makes
    // a smaller z give larger steps and a smaller sprite.
    const auto entry = [z](int32_t value) { return static_cast<int16_t>(HwDiv32(kZoomMatrixFactor * value, z)); };
    const int32_t cosine = gSineTable[kZoomCosineEntry];
    const int32_t sine = gSineTable[kZoomSineEntry];
    PortBattleReaction_Affine(1, entry(cosine), entry(-sine), entry(sine), entry(cosine));
    for (uint32_t side = 0; side < 2; ++side) {
        if (battle_reaction_state.port_battle_reaction_work.quoteShown[side] == 0)
            continue;
        const int32_t x = side == 0 ? kQuoteLeftX - d : kQuoteRightX + d;
        const int32_t y = Battle_IsSideAir(side) != 0 ? kQuoteAirY + e : kQuoteGroundY - e;
        // Bit 8 of y asks PortBattleReaction_Queue for the matrix; reaction_y strips it from the
        // position. Priority 1 puts the quote over its backing, which has priority 2.
        PortBattleReaction_Queue(1, x, y | 0x100, port_battle_reaction_pair, kQuoteTiles[side]);
        PortBattleReaction_Queue(2, x, y | 0x100, port_battle_reaction_pair, kBackingTiles[side]);
    }
    ++task->frameCount;
}

void PortBattleReaction_Queue(int32_t priority, int32_t x, int32_t y, const uint16_t* list, int32_t tileBase)
{
    reaction_push(priority, x, y, list, tileBase, (y >> 8) & 1);
}

// Queues without the matrix whatever y holds, which is why the panel shakes but does not zoom.
void PortBattleReaction_QueueAt(int32_t priority, int32_t x, int32_t y, const uint16_t* list, int32_t tileBase)
{
    reaction_push(priority, x, y, list, tileBase, 0);
}

// Copies colours into the sprite half of a 1,024-byte palette space, so valid offsets run from 512
// to 1023. Offset 516 with length 2 sets colour 2 of the first sprite palette. A range outside it
// is refused with a fault.
void PortBattleReaction_Palette(const void* source, uint32_t offset, uint32_t length)
{
    if (offset < 512 || offset + length > 1024) {
        port_cutscene_set_failed();
        port_task_fault_survived("battle reaction palette range");
        return;
    }
    std::memcpy(reinterpret_cast<uint8_t*>(battle_reaction_state.reaction_palette) + (offset - 512), source, length);
}

// There is one matrix, and it is read while rendering, not while queueing. All affine draws of a
// frame therefore share the last one set, and any group but 1 is refused.
void PortBattleReaction_Affine(uint32_t group, int16_t pa, int16_t pb, int16_t pc, int16_t pd)
{
    if (group != 1) {
        port_cutscene_set_failed();
        port_task_fault_survived("battle reaction affine group");
        return;
    }
    battle_reaction_state.reaction.matrix[0] = pa;
    battle_reaction_state.reaction.matrix[1] = pb;
    battle_reaction_state.reaction.matrix[2] = pc;
    battle_reaction_state.reaction.matrix[3] = pd;
}

// Paints from priority 2 down to 0, so the lowest number ends up on top: the panel over the quotes
// over their backings. Within a priority it goes from the last queued to the first, leaving the
// first on top.
void reaction_render(uint32_t* pixels)
{
    for (int32_t priority = 2; priority >= 0; --priority) {
        for (uint32_t n = battle_reaction_state.reaction.drawCount; n-- > 0;) {
            const ReactionDraw& draw = battle_reaction_state.reaction.draws[n];
            if (draw.priority != priority || draw.list == nullptr)
                continue;
            if (draw.list[0] > kReactionListMax) {
                port_cutscene_set_failed();
                port_task_fault_survived("battle reaction OAM count");
                continue;
            }
            // A list is a count followed by three attributes for each sprite. A sprite that leaves
            // the tile memory ends this list only.
            for (uint32_t e = 0; e < draw.list[0]; ++e)
                if (!reaction_sprite(pixels, draw, draw.list + 1 + 3 * e))
                    break;
        }
    }
}

uint8_t* reaction_obj_tiles()
{
    return battle_reaction_state.reaction_obj;
}

uint16_t* reaction_sprite_palette()
{
    return battle_reaction_state.reaction_palette;
}

// Rendering does not empty the queue, so after a frame this count and reaction_queue still
// describe what that frame drew.
uint32_t reaction_queue_count()
{
    return battle_reaction_state.reaction.drawCount;
}

const ReactionDraw* reaction_queue()
{
    return battle_reaction_state.reaction.draws;
}

const int16_t* reaction_affine_matrix()
{
    return battle_reaction_state.reaction.matrix;
}

uint32_t port_cutscene_reaction_started()
{
    return battle_reaction_state.reaction.started;
}

uint32_t port_cutscene_reaction_visible()
{
    return battle_reaction_state.reaction.completed;
}

uint32_t port_cutscene_reaction_kind()
{
    return battle_reaction_state.port_battle_reaction_work.frameKind;
}

// The outcome mood chosen by reaction_load; 0 for a side other than 0 or 1.
uint32_t port_cutscene_reaction_mood(uint32_t side)
{
    return side < 2 ? battle_reaction_state.reaction.mood[side] : 0;
}

uint32_t port_cutscene_reaction_start_mood(uint32_t side)
{
    return side < 2 ? battle_reaction_state.reaction.startMood[side] : 0;
}

uint32_t port_cutscene_reaction_quote(uint32_t side)
{
    return side < 2 ? battle_reaction_state.reaction.quote[side] : 0;
}

namespace {

// Decodes the stream at `offset` of the reaction file into the sprite tiles from byte `at`; false on failure.
bool reaction_decode(uint32_t offset, uint32_t at)
{
    // Also keeps the length subtracted below from wrapping. After a reset the file size is 0, so
    // every decode fails until the file is loaded again.
    if (offset >= battle_reaction_state.reaction_file_size)
        return false;
    uint64_t written = 0;
    uint64_t consumed = 0;
    return port_lz77(battle_reaction_state.reaction_file + offset, battle_reaction_state.reaction_file_size - offset,
               battle_reaction_state.reaction_obj + at, sizeof battle_reaction_state.reaction_obj - at, &written,
               &consumed)
        == 0;
}

} // namespace

// Loads one portrait into the HUD tiles from `tileSlot` on and its colours into the side's palette
// row. Returns -1 for an id above 27, a mood out of range, a saved variant out of range, or a file
// that is not exactly 30 tiles long. The caller's buffer must reach 960 bytes past the slot.
int reaction_load_portrait(uint32_t side, uint32_t mood, uint32_t tileSlot, uint8_t* hudTiles)
{
    const uint32_t coByte = battle_scene_state.Ov002_gBattleScene->sceneSides[side & 1].coByte;
    const uint32_t co = coByte & kReactionCoIdMask;
    if (co > kReactionLastCo || mood > kMoodAngry)
        return -1;
    uint32_t picture = 0;
    uint32_t colours = kReactionFixedPalette;
    if ((coByte & kReactionCoFixedVariant) == 0) {
        picture = Co_GetSavedPictureVariant(co);
        colours = Co_GetSavedPaletteVariant(co);
        if (picture > 1 || colours > kReactionFixedPalette)
            return -1;
    }
    // The fifth byte stays zero and ends the name. The entry is co * 6 + 3 * picture + mood: for
    // CO 5 with picture 1, the three moods begin at entry 33, byte 132.
    char name[5] = {};
    std::memcpy(name, port_co_mood_names + 4 * (co * kReactionMoodNamesPerCo + 3 * picture + mood), 4);
    size_t size = 0;
    if (load_folder("syogun", name, hudTiles + 32 * tileSlot, kReactionPortraitBytes, &size, 1) != 0
        || size != kReactionPortraitBytes)
        return -1;
    std::memcpy(battle_reaction_state.reaction_portrait_palettes[side & 1],
        port_co_mood_palettes + 32 * (co * kReactionMoodPalettesPerCo + colours),
        sizeof battle_reaction_state.reaction_portrait_palettes[0]);
    return 0;
}

// Prepares everything from the finished scene data, so that later frames only queue and paint. Any
// failure returns -1 at once and leaves the state partly filled; such a state should not be
// started.
int reaction_load(const uint8_t* hudRaw, uint64_t hudSize, uint8_t* hudTiles)
{
    // Has to come before Battle_PickFrame and the loads, since it would wipe the frame kind, tiles
    // and palettes they store.
    reaction_reset();
    size_t size = 0;
    if (load_folder("battle", "res_battle_lang_E", battle_reaction_state.reaction_file,
            sizeof battle_reaction_state.reaction_file, &size, 0)
        != 0)
        return -1;
    battle_reaction_state.reaction_file_size = size;
    const uint32_t kind = Battle_PickFrame();
    // The HUD file must hold four rows of 16 colours, one for each kind from 0 to 3: 3024 + 128 =
    // 3152 bytes.
    if (hudSize < kReactionHudColours + 32 * 4)
        return -1;
    if (kind > 0) {
        if (kind > 3 || !reaction_decode(kReactionPanelStreams[kind - 1], 0))
            return -1;
        std::memcpy(battle_reaction_state.port_battle_reaction_palette, hudRaw + kReactionHudColours + 32 * kind,
            sizeof battle_reaction_state.port_battle_reaction_palette);
    }
    // Row 0 becomes the first sprite palette, which the quotes and backings use. The zoom task
    // later overwrites one of its colours if there is a panel.
    std::memcpy(battle_reaction_state.reaction_palette, hudRaw + kReactionHudColours, 32);
    for (uint32_t side = 0; side < 2; ++side) {
        battle_reaction_state.reaction.startMood[side] = Battle_GetStartMood(side);
        battle_reaction_state.reaction.mood[side] = Battle_GetSideMood(side);
        // A neutral side shows neither quote nor backing; BattleZoomTask_Update tests this flag
        // for both, although the backing is decoded below in any case.
        battle_reaction_state.port_battle_reaction_work.quoteShown[side]
            = battle_reaction_state.reaction.mood[side] != kMoodNeutral ? 1 : 0;
        if (battle_reaction_state.reaction.mood[side] != kMoodNeutral) {
            battle_reaction_state.reaction.quote[side] = battle_reaction_state.reaction.mood[side] == kMoodHappy
                ? Battle_PickHappyQuote(side)
                : Battle_PickAngryQuote(side);
            if (!reaction_decode(battle_reaction_state.reaction.quote[side], kReactionQuoteTiles[side]))
                return -1;
        }
        const uint32_t backing = Battle_IsSideAir(side) != 0 ? kReactionBackingAir[side] : kReactionBackingGround[side];
        if (!reaction_decode(backing, kReactionBackingTiles[side]))
            return -1;
        // Loads the portraits for both moods now, so the HUD can switch to the outcome by changing
        // tile numbers alone. Both calls store the same CO's palette in the side's row.
        if (reaction_load_portrait(
                side, battle_reaction_state.reaction.startMood[side], kReactionPortraitSlots[side], hudTiles)
                != 0
            || reaction_load_portrait(side, battle_reaction_state.reaction.mood[side],
                   kReactionPortraitSlots[side] + kReactionOutcomeSlots, hudTiles)
                != 0)
            return -1;
    }
    return 0;
}

const uint16_t* reaction_portrait_palette(uint32_t side)
{
    return battle_reaction_state.reaction_portrait_palettes[side & 1];
}

// Returns the state to idle with no epoch. The bytes of the reaction file stay, but a file size of
// 0 makes them unusable to reaction_decode.
void reaction_reset()
{
    battle_reaction_state.port_battle_reaction_work = ReactionWork {};
    std::memset(battle_reaction_state.port_battle_reaction_palette, 0,
        sizeof battle_reaction_state.port_battle_reaction_palette);
    battle_reaction_state.reaction = ReactionState {};
    battle_reaction_state.reaction.epoch = kReactionNoEpoch;
    std::memset(battle_reaction_state.reaction_obj, 0, sizeof battle_reaction_state.reaction_obj);
    std::memset(battle_reaction_state.reaction_palette, 0, sizeof battle_reaction_state.reaction_palette);
    std::memset(battle_reaction_state.reaction_panel, 0, sizeof battle_reaction_state.reaction_panel);
    std::memset(
        battle_reaction_state.reaction_portrait_palettes, 0, sizeof battle_reaction_state.reaction_portrait_palettes);
    battle_reaction_state.reaction_file_size = 0;
}

KEST_MODULE_RESET(Subsystem, reaction_reset)
