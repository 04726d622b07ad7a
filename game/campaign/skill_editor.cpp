/*
 * Runs the skill editor's state and input: one module-wide record holds the CO, its columns, the
 * slots being edited and the cursors, and the drawing code reads it through a const reference.
 * Opening fills that record and marks it open; until then key and tap input returns 0 without
 * effect. Keys and taps both end in the same toggle, slot-step and save helpers, so they edit the
 * slots alike. Edits stay in the record until B or the close button writes them; a failed write
 * leaves the editor open with the edits intact.
 */
#include "game/campaign/skill_editor.h"

#include "game/campaign/campaign_hooks.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/rom_files.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

ForceRankEditorState forceRankEditor;

constexpr uint32_t kEditorFirstColumn = 1;
constexpr uint32_t kEditorSpecialColumn = 10;
constexpr uint32_t kEditorNoSkillColumn = 11;
// The "No skill" entry lies at y 136, level with grid row 5 (56 + 5 * 16), so moving sideways from
// it aims for that row.
constexpr uint32_t kEditorNoSkillRow = 5;
// Sounds: cursor, back and empty, equip.
constexpr uint32_t kEditorMoveSound = 65538;
constexpr uint32_t kEditorBackSound = 65545;
constexpr uint32_t kEditorEquipSound = 82;
// The palette-cycle colours: 32 bytes at 344 of a file longer than 375 bytes.
constexpr const char* kEditorCycleFile = "/pelmar/res_skilledit";
constexpr long kEditorCycleAt = 344;
constexpr long kEditorCycleAbove = 375;
// Tap areas.
constexpr int32_t kEditorCell = 16;
constexpr int32_t kEditorColumnPitch = 24;
constexpr int32_t kEditorGridRight = 240;
constexpr int32_t kEditorGridTop = 56;
constexpr int32_t kEditorGridBottom = 152;
constexpr int32_t kEditorTabsLeft = 160;
constexpr int32_t kEditorTabsRight = 224;

void editor_sound(uint32_t id)
{
    campaign_hooks().port_unit_audio_effect(id);
}

uint32_t editor_slots()
{
    return static_cast<uint32_t>(port_campaign_skill_slots(forceRankEditor.state.rank));
}

uint32_t editor_count(uint32_t column)
{
    return forceRankEditor.state.columns.count[column];
}

// The next non-empty column from `column` in direction `step`, wrapping between 1 and 11.
uint32_t editor_next_column(uint32_t column, int32_t step)
{
    // Eleven tries go once round the ring and end on the starting column itself, so a lone
    // non-empty column is found again. Stepping right from 10 gives 11, then 1.
    for (uint32_t tries = 0; tries < kEditorNoSkillColumn; ++tries) {
        if (step > 0)
            column = column >= kEditorNoSkillColumn ? kEditorFirstColumn : column + 1;
        else
            column = column <= kEditorFirstColumn ? kEditorNoSkillColumn : column - 1;
        if (editor_count(column) != 0)
            return column;
    }
    return kEditorNoSkillColumn;
}

void editor_remember_row()
{
    ForceRank& s = forceRankEditor.state;
    s.remembered_row = s.column == kEditorNoSkillColumn ? kEditorNoSkillRow : s.row;
}

void editor_read_cycle_colours()
{
    // A failed read leaves the flag at 0, so the next opening tries again; after a success the
    // colours are kept across openings.
    if (forceRankEditor.cycle_ready != 0)
        return;
    const std::string path = port_files_root() + kEditorCycleFile;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return;
    uint8_t bytes[32];
    // The size test guarantees the whole block is there: 344 + 32 = 376 bytes, the smallest length
    // above 375.
    bool read = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) > kEditorCycleAbove
        && std::fseek(file, kEditorCycleAt, SEEK_SET) == 0
        && std::fread(bytes, 1, sizeof(bytes), file) == sizeof(bytes);
    std::fclose(file);
    if (!read)
        return;
    // Each colour is stored low byte first: bytes 0x1F, 0x7C give 0x7C1F.
    for (uint32_t i = 0; i < 16; ++i)
        forceRankEditor.cycle_colors[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    forceRankEditor.cycle_ready = 1;
}

// Saves the equipped ids: 1 and closed, or 0 with the failure kept for the next drawing.
int editor_save_and_close()
{
    ForceRankEditorState& e = forceRankEditor;
    editor_sound(kEditorBackSound);
    // On failure the flag stays set until the editor is opened again, since a later key or tap
    // does not clear it.
    if (port_skill_write_for(e.state.co, e.set, e.state.equipped) == 0) {
        e.save_failed = 1;
        return 0;
    }
    e.open = 0;
    return 1;
}

void editor_slot_step(int32_t step)
{
    ForceRank& s = forceRankEditor.state;
    const uint32_t slots = editor_slots();
    if (slots <= 1)
        return;
    // The slot is unsigned, so stepping back adds slots - 1 instead of subtracting: with 4 slots,
    // slot 0 becomes (0 + 3) % 4 = 3.
    s.slot = step > 0 ? (s.slot + 1) % slots : (s.slot + slots - 1) % slots;
    editor_sound(kEditorMoveSound);
}

void port_force_rank_reset()
{
    forceRankEditor = ForceRankEditorState {};
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_force_rank_reset)

const ForceRankEditorState& force_rank_editor()
{
    return forceRankEditor;
}

void port_campaign_skill_columns(ForceRank* record)
{
    ForceRankScreen_FillColumns(&record->columns, record->rank);
}

int force_rank_open_for(uint32_t co, uint32_t context)
{
    const int32_t rank = port_campaign_skill_rank(co);
    if (rank <= 0)
        return 0;
    ForceRankEditorState& e = forceRankEditor;
    // Clears the previous CO's edits and cursors. The rank must be set again before the columns
    // are filled, because the fill reads it from the record.
    e.state = ForceRank {};
    e.state.co = co;
    e.state.rank = rank;
    e.state.column = kEditorFirstColumn;
    e.save_failed = 0;
    port_campaign_skill_columns(&e.state);
    if (editor_count(kEditorFirstColumn) == 0) {
        e.state.column = kEditorNoSkillColumn;
        for (uint32_t column = kEditorFirstColumn + 1; column <= kEditorSpecialColumn; ++column)
            if (editor_count(column) != 0) {
                e.state.column = column;
                break;
            }
    }
    e.set = context;
    e.origin = campaign_hooks().port_front_frame();
    editor_read_cycle_colours();
    port_skill_read_for(co, context, e.state.equipped);
    e.open = 1;
    return 1;
}

uint8_t force_rank_highlighted()
{
    const ForceRank& s = forceRankEditor.state;
    // The bounds are tested before the id table is indexed; a cursor beyond its column's entries
    // counts as "No skill".
    if (s.column == kEditorNoSkillColumn || s.column >= kSkillColumns || s.row >= editor_count(s.column))
        return 0;
    return s.columns.ids[s.column][s.row];
}

void force_rank_toggle()
{
    ForceRank& s = forceRankEditor.state;
    const uint32_t slots = editor_slots();
    const uint8_t h = force_rank_highlighted();
    if (slots == 0)
        return;
    if (h == 0) {
        s.equipped[s.slot] = 0;
        editor_sound(kEditorBackSound);
        // Stepping back lets repeated presses empty the slots from the cursor down to slot 0.
        if (s.slot > 0)
            --s.slot;
        return;
    }
    // With a single slot, choosing the skill already equipped keeps it; only "No skill" or X
    // empties the slot.
    if (slots == 1) {
        s.equipped[0] = h;
        editor_sound(kEditorEquipSound);
        return;
    }
    // Looking for the id first keeps a skill from being equipped twice: choosing it again removes
    // it and leaves the cursor on the freed slot.
    for (uint32_t j = 0; j < slots; ++j)
        if (s.equipped[j] == h) {
            s.equipped[j] = 0;
            s.slot = j;
            editor_sound(kEditorBackSound);
            return;
        }
    s.equipped[s.slot] = h;
    editor_sound(kEditorEquipSound);
    // The cursor stops at the last slot, so a further skill replaces the one there.
    if (s.slot + 1 < slots)
        ++s.slot;
}

int force_rank_input(uint32_t pressed, uint32_t repeated)
{
    ForceRankEditorState& e = forceRankEditor;
    if (e.open == 0)
        return 0;
    ForceRank& s = e.state;
    if ((pressed & HandheldKeys::kKeyB) != 0)
        return editor_save_and_close();
    const uint32_t before_column = s.column;
    const uint32_t before_row = s.row;
    const uint32_t count = editor_count(s.column);
    if (count != 0 && (repeated & HandheldKeys::kKeyUp) != 0) {
        s.row = (s.row + count - 1) % count;
        // Up and Down together cancel out, so the row is unchanged and no move sound plays.
        if ((repeated & HandheldKeys::kKeyDown) != 0)
            s.row = (s.row + 1) % count;
        editor_remember_row();
    } else if (count != 0 && (repeated & HandheldKeys::kKeyDown) != 0) {
        s.row = (s.row + 1) % count;
        editor_remember_row();
    }
    if ((repeated & (HandheldKeys::kKeyLeft | HandheldKeys::kKeyRight)) != 0) {
        s.column = editor_next_column(s.column, (repeated & HandheldKeys::kKeyLeft) != 0 ? -1 : 1);
        // The remembered row survives short columns: from row 4, a column of 2 entries gives row
        // 1, and a following column of 6 gives row 4 again.
        s.row = std::min(s.remembered_row, editor_count(s.column) - 1);
    }
    if (s.column != before_column || s.row != before_row)
        editor_sound(kEditorMoveSound);
    if ((pressed & HandheldKeys::kKeyL) != 0)
        editor_slot_step(-1);
    else if ((pressed & HandheldKeys::kKeyR) != 0)
        editor_slot_step(1);
    // Runs after the cursor and slot moves, so A acts on the entry reached in this same frame.
    if ((pressed & HandheldKeys::kKeyA) != 0)
        force_rank_toggle();
    if ((pressed & HandheldKeys::kKeyX) != 0) {
        // Clears all four ids, including any beyond the slots the rank allows.
        std::fill(s.equipped, s.equipped + 4, 0);
        s.slot = 0;
        editor_sound(kEditorBackSound);
    }
    return 0;
}

int force_rank_pointer(int32_t x, int32_t y)
{
    ForceRankEditorState& e = forceRankEditor;
    ForceRank& s = e.state;
    if (e.open == 0 || x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight)
        return 0;
    if (y < 32 && x >= 128 && x < 160) {
        editor_slot_step(-1);
        return 0;
    }
    if (y < 32 && x >= kEditorTabsRight) {
        editor_slot_step(1);
        return 0;
    }
    if (x >= kEditorTabsLeft && x < kEditorTabsRight && y >= 6 && y < 28) {
        const auto tab = static_cast<uint32_t>((x - kEditorTabsLeft) / kEditorCell);
        if (tab < editor_slots() && tab != s.slot) {
            s.slot = tab;
            editor_sound(kEditorMoveSound);
        }
        return 0;
    }
    if (x >= kEditorTabsRight && y >= 160)
        return editor_save_and_close();
    // Taps in the 8-pixel gaps between columns are ignored. For example (50, 90): 50 % 24 = 2 is
    // inside a cell, the column is 50 / 24 + 1 = 3 and the row (90 - 56) / 16 = 2.
    if (x < kEditorGridRight && x % kEditorColumnPitch < kEditorCell && y >= kEditorGridTop && y < kEditorGridBottom) {
        const auto column = static_cast<uint32_t>(x / kEditorColumnPitch) + 1;
        const auto row = static_cast<uint32_t>((y - kEditorGridTop) / kEditorCell);
        // A tap moves the cursor without touching the remembered row, which only Up and Down and "No skill" set.
        if (row < editor_count(column)) {
            s.column = column;
            s.row = row;
            force_rank_toggle();
        }
        return 0;
    }
    if (x >= kEditorGridRight && y >= 136 && y < 152) {
        s.column = kEditorNoSkillColumn;
        s.row = 0;
        s.remembered_row = kEditorNoSkillRow;
        force_rank_toggle();
    }
    return 0;
}
