/*
 * Edits the global progress image as a whole: a saving operation opens it, changes its own part
 * and writes all of it back. image_take_game overwrites the image's play records and flag block
 * with those in memory, so edits to these parts of the image must follow it. Memory is changed
 * either after a successful write, or before it with the old values kept for a failure. Several
 * operations treat retail mode apart and merge just their own bits there, so that other unsaved
 * values in memory stay out of the retail save.
 */
#include "game/saves/global_progress.h"

#include "game/saves/progress_image.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/saves/saves_hooks.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/runtime/game_records.h"

#include <cstring>

namespace {

constexpr uint32_t kGlobalCoCount = 28;
// A CO play record: its first word (experience, set choices, colours, unlocked bit) and its War Room skill set.
constexpr uint32_t kGlobalWarSetAt = 4;
// Bits 19 to 26 of the word, above the experience in bits 0 to 18 and below the colours in bits 27
// to 30.
constexpr uint32_t kGlobalSetChoiceMask = 0xFFu << 19;
constexpr uint32_t kGlobalColourMask = 0xFu << 27;
constexpr uint32_t kGlobalUnlockedBit = 1u << 31;
// The battle records of Survival and of the War Room.
constexpr uint32_t kGlobalSurvivalRecord = 1;
constexpr uint32_t kGlobalWarRecord = 5;
// The Survival run's byte that says a run is active.
constexpr uint32_t kGlobalRunActive = kSurvivalRunMapIndex;
// The stored Combat checkpoint's stage byte and the Combat clear counters.
constexpr uint32_t kGlobalCheckpointStage = 22;
constexpr uint32_t kGlobalCombatClears = 45;

// There is no range check: `co` must be below kGlobalCoCount, or the address runs past the CO
// records.
uint8_t* global_co_word(uint8_t* play, uint32_t co)
{
    return play + kPlayRecordsCoRecords + kPlayRecordsCoRecordSize * co;
}

// Opens the global image, lets `change` edit it (false: nothing to write) and writes it; false when a step fails.
template <typename Change> bool global_update(Change change)
{
    RetailImagePtr image = open_global_image();
    if (!image)
        return false;
    // A change that returns false skips the write, and the caller sees the same result as for a
    // failed write.
    return change(image.get()) && write_global_image(image.get()) != 0;
}

bool global_take_game(uint8_t* image)
{
    image_take_game(image);
    return true;
}

} // namespace

int port_versus_progress_save_set_indices()
{
    bool existed = true;
    RetailImagePtr image = open_global_image(&existed);
    if (!image)
        return 0;
    bool changed = false;
    // With no native file yet the image is a fresh one whose play records are zero, so the game's
    // records are copied in first. The loop below then finds no difference, which is why `changed`
    // is set here to force the write.
    if (port_save_mode() != SaveMode::Retail && !existed) {
        image_take_game(image.get());
        changed = true;
    }
    uint8_t* play = image.get() + kRetailImagePlayRecords;
    for (uint32_t co = 0; co < kGlobalCoCount; ++co) {
        uint8_t* stored = global_co_word(play, co);
        const uint32_t word = byte_cursor::load_u32le(stored);
        const uint32_t choice
            = byte_cursor::load_u32le(global_co_word(save_records_state.gPlayRecords, co)) & kGlobalSetChoiceMask;
        // Replaces the choice bits alone: a stored 0x00080005 with choice 0x00100000 in memory
        // becomes 0x00100005, its experience kept.
        if ((word & kGlobalSetChoiceMask) != choice) {
            byte_cursor::store_u32le(stored, (word & ~kGlobalSetChoiceMask) | choice);
            changed = true;
        }
    }
    if (!changed)
        return 1;
    return write_global_image(image.get());
}

int port_war_progress_save()
{
    return global_update(global_take_game) ? 1 : 0;
}

int port_war_progress_finish()
{
    const bool written = global_update([](uint8_t* image) {
        image_take_game(image);
        // This and the next line must come after the copy, which brings in memory's suspended byte
        // as it still stands. Dropping the battle clears its mask bit; the record's bytes stay in
        // the image.
        image_drop_battle(image, kGlobalWarRecord);
        image[kRetailImagePlayRecords + kPlayRecordsWarSuspended] = 0;
        return true;
    });
    if (!written)
        return 0;
    // Cleared in memory after the write succeeded, so a failed write leaves the battle marked as
    // suspended.
    save_records_state.gPlayRecords[kPlayRecordsWarSuspended] = 0;
    return 1;
}

int port_war_progress_save_skills(uint32_t co, uint32_t set)
{
    if (co < 1 || co >= kGlobalCoCount)
        return 0;
    uint8_t* stored = global_co_word(save_records_state.gPlayRecords, co) + kGlobalWarSetAt;
    const uint32_t old = byte_cursor::load_u32le(stored);
    // The save copies the play records from memory, so the new set has to be there before the
    // call. The old word is put back when the write fails.
    byte_cursor::store_u32le(stored, set);
    if (port_war_progress_save() != 0)
        return 1;
    byte_cursor::store_u32le(stored, old);
    return 0;
}

int port_co_custom_progress_save(int changed)
{
    if (changed == 0)
        return 1;
    if (port_save_mode() != SaveMode::Retail)
        return port_war_progress_save();
    // The retail save takes just the colour bits of each CO's word; the experience, set choices
    // and unlocked bits stay as stored.
    return global_update([](uint8_t* image) {
        for (uint32_t co = 0; co < kGlobalCoCount; ++co) {
            uint8_t* stored = global_co_word(image + kRetailImagePlayRecords, co);
            const uint32_t colours
                = byte_cursor::load_u32le(global_co_word(save_records_state.gPlayRecords, co)) & kGlobalColourMask;
            byte_cursor::store_u32le(stored, (byte_cursor::load_u32le(stored) & ~kGlobalColourMask) | colours);
        }
        return true;
    })
        ? 1
        : 0;
}

int port_survival_progress_read(uint8_t* run, uint32_t* suspended)
{
    RetailImagePtr image = open_global_image();
    if (!image || run == nullptr || suspended == nullptr)
        return 0;
    const uint8_t* stored = image.get() + kRetailImageSurvivalRun;
    // Two separate marks can make a run resumable: the suspended byte in the play records and the
    // active byte in the run itself. With both zero the outputs are left untouched.
    const bool battle = image[kRetailImagePlayRecords + kPlayRecordsSurvivalSuspended] != 0;
    if (!battle && stored[kGlobalRunActive] == 0)
        return 0;
    std::memcpy(run, stored, kSurvivalRunSize);
    // The suspended byte alone is not enough: the battle mask must also hold the record. Otherwise
    // the run's active byte decides the result, and `run` has been filled even when that result is
    // 0.
    if (battle && image_has_battle(image.get(), kGlobalSurvivalRecord)) {
        *suspended = 1;
        return 1;
    }
    *suspended = 0;
    return stored[kGlobalRunActive] != 0 ? 1 : 0;
}

int port_survival_progress_commit(const uint8_t* record, int active)
{
    // A record passed while the run is ending is ignored.
    const uint8_t suspended = active != 0 && record != nullptr ? 1 : 0;
    const bool written = global_update([&](uint8_t* image) {
        // The copy comes first, since it would overwrite the suspended byte set on the next line.
        image_take_game(image);
        image[kRetailImagePlayRecords + kPlayRecordsSurvivalSuspended] = suspended;
        uint8_t* run = image + kRetailImageSurvivalRun;
        if (active != 0) {
            // The run is taken from memory, not from an argument, so the caller must have brought
            // data_022a7b80 up to date.
            std::memcpy(run, game_records.data_022a7b80, kSurvivalRunSize);
            if (record != nullptr) {
                std::memcpy(image_battle_record(image, kGlobalSurvivalRecord), record, kRetailBattleRecordSize);
                // The mask bit is the record's number, here bit 1 (value 2), while the record's
                // bytes lie at number minus one, the first place.
                byte_cursor::store_u32le(image + kRetailImageBattleMask,
                    byte_cursor::load_u32le(image + kRetailImageBattleMask) | 1u << kGlobalSurvivalRecord);
            } else {
                image_drop_battle(image, kGlobalSurvivalRecord);
            }
        } else {
            // Zeroing the run also clears its active byte, so with the suspended byte at 0 the
            // next read finds nothing to resume.
            std::memset(run, 0, kSurvivalRunSize);
            image_drop_battle(image, kGlobalSurvivalRecord);
        }
        return true;
    });
    if (!written)
        return 0;
    save_records_state.gPlayRecords[kPlayRecordsSurvivalSuspended] = suspended;
    return 1;
}

int port_combat_checkpoint_read(uint8_t* checkpoint)
{
    RetailImagePtr image = open_global_image();
    if (!image || checkpoint == nullptr)
        return 0;
    const uint8_t* stored = image.get() + kRetailImageCombatCheckpoint;
    if (saves_hooks().port_cm_checkpoint_valid(stored) == 0)
        return 0;
    std::memcpy(checkpoint, stored, kCombatCheckpointSize);
    return 1;
}

int port_combat_checkpoint_commit(const uint8_t* checkpoint, int32_t difficulty)
{
    if (checkpoint != nullptr) {
        if (difficulty != -1 || saves_hooks().port_cm_checkpoint_valid(checkpoint) == 0)
            return 0;
        // Writes the checkpoint alone; play records and flags changed in memory are not saved with
        // it.
        return global_update([checkpoint](uint8_t* image) {
            std::memcpy(image + kRetailImageCombatCheckpoint, checkpoint, kCombatCheckpointSize);
            return true;
        })
            ? 1
            : 0;
    }
    if (difficulty < 0 || difficulty > 2)
        return 0;
    RetailImagePtr image = open_global_image();
    if (!image)
        return 0;
    // The stored checkpoint's stage is cleared in the same write that carries the new clear count.
    image[kRetailImageCombatCheckpoint + kGlobalCheckpointStage] = 0;
    // The counter and flag must change in memory before image_take_game can copy them, so both
    // blocks are kept whole here and restored if the write fails.
    uint8_t records[kPlayRecordsSize];
    uint8_t flags[kGameFlagsMidSize];
    std::memcpy(records, save_records_state.gPlayRecords, sizeof(records));
    std::memcpy(flags, save_records_state.gGameFlagsMid, sizeof(flags));
    // Difficulty 2 gives counter 47, which is 188 bytes into the counters.
    uint8_t* counter = save_records_state.gPlayRecords + kPlayRecordsCounters
        + 4 * (kGlobalCombatClears + static_cast<uint32_t>(difficulty));
    // A counter at its maximum stays there instead of wrapping; the clear is still saved and
    // reported as a success.
    if (byte_cursor::load_u32le(counter) < kPlayCounterMax)
        byte_cursor::store_u32le(counter, byte_cursor::load_u32le(counter) + 1);
    port_progress_flag_set(kFlagCombatCleared);
    image_take_game(image.get());
    if (write_global_image(image.get()) != 0)
        return 1;
    std::memcpy(save_records_state.gPlayRecords, records, sizeof(records));
    std::memcpy(save_records_state.gGameFlagsMid, flags, sizeof(flags));
    return 0;
}

int port_campaign_progress_awards(const uint8_t* cos, uint32_t flag)
{
    // The flag and all three ids are checked before the image is opened, so a bad one leaves file
    // and memory unchanged. `cos` must point to three bytes.
    if (cos == nullptr
        || (flag != 0 && flag != GameFlag_Id(kFlagRankWall1Unlocked) && flag != GameFlag_Id(kFlagRankWall2Unlocked)))
        return 0;
    for (uint32_t i = 0; i < 3; ++i)
        if (cos[i] >= kGlobalCoCount)
            return 0;
    if (cos[0] == 0 && cos[1] == 0 && cos[2] == 0 && flag == 0)
        return 1;
    RetailImagePtr image = open_global_image();
    if (!image)
        return 0;
    bool changed = false;
    // Outside retail mode the whole of memory's records goes in and a write is forced. In retail
    // mode just the missing award bits are added, and nothing is written when the save already has
    // them.
    if (port_save_mode() != SaveMode::Retail) {
        image_take_game(image.get());
        changed = true;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        if (cos[i] == 0)
            continue;
        uint8_t* stored = global_co_word(image.get() + kRetailImagePlayRecords, cos[i]);
        const uint32_t word = byte_cursor::load_u32le(stored);
        if ((word & kGlobalUnlockedBit) == 0) {
            byte_cursor::store_u32le(stored, word | kGlobalUnlockedBit);
            changed = true;
        }
    }
    if (flag != 0) {
        uint8_t& byte = image[kRetailImageFlagBlock + GameFlag_MidByte(GameFlag_FromId(flag))];
        const uint8_t bit = GameFlag_MidBit(GameFlag_FromId(flag));
        if ((byte & bit) == 0) {
            byte = static_cast<uint8_t>(byte | bit);
            changed = true;
        }
    }
    if (changed && write_global_image(image.get()) == 0)
        return 0;
    // Reached also when no write was needed: the save may already hold an award that memory lacks.
    // Setting a bit twice does no harm.
    for (uint32_t i = 0; i < 3; ++i)
        if (cos[i] != 0) {
            uint8_t* word = global_co_word(save_records_state.gPlayRecords, cos[i]);
            byte_cursor::store_u32le(word, byte_cursor::load_u32le(word) | kGlobalUnlockedBit);
        }
    if (flag != 0)
        port_progress_flag_set(GameFlag_FromId(flag));
    return 1;
}
