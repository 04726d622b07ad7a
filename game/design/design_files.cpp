#include "game/design/design_files.h"

#include "game/design/design_hooks.h"
#include "game/design/design_refit.h"
#include "game/design/design_room.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_files.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "platform/env.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

DesignSlotsState design_slots;

namespace {

// The own map file.
constexpr char kOwnMagic[] = "KRXMAP";
constexpr uint32_t kOwnMagicSize = 6;
constexpr uint32_t kOwnHeaderSize = 7;
constexpr char kOwnVersionWritten = '4';
// Own map terrain bytes: brush indexes 0..17 in version '4', 0..5 before.
constexpr uint8_t kOwnBrushesOld = 6;
// Unit bytes: the type in bits 0-5, bit 7 clear.
constexpr uint8_t kOwnTypeMask = 63;
constexpr uint8_t kOwnBitSeven = 0x80;
// Legacy unit bytes of version '2': at most 31, codes 1..6 in bits 0-3, the army in bit 4.
constexpr uint8_t kLegacyMax = 31;
constexpr uint8_t kLegacyCodeMask = 15;
constexpr uint8_t kLegacyCodeLast = 6;
constexpr uint32_t kLegacyArmyShift = 4;
// The cell table of the record kinds.
constexpr char kTileCodesPath[] = "/bmap/003";
constexpr uint64_t kTileCodesFileLimit = 64 * 1024;
// Reads of a record-kind file: one byte more than a record, to see that it ends there.
constexpr size_t kRecordReadLimit = kDesignRecordSize;

// How reading a slot's file went.
enum class SlotOpen : uint8_t { Opened, NotFound, Failed };

// Reads the name (at most `limit` + 1 bytes, to see that a file ends there), or its ".bak" when nothing has the
// name. Fixed: a slot file that was there but could not be opened (no permission, an input error) was listed as an
// empty slot and the next save replaced it without a word. Slots are read as every save is: such a file is kept (said
// once, never saved over in this run) and the slot fails as one that cannot be opened, for the rest of the run.
// Fixed: a folder or a FIFO at the ".bak" name of a missing slot file was kept so too, and no map could be saved in
// the slot; it holds no map, and the slot is empty (read_own_save_or_backup).
SlotOpen slot_read(const std::string& name, size_t limit, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    // A slot kept earlier in the run stays one that cannot be opened, also where a second read would go through.
    if (name.empty() || save_file_kept(name))
        return SlotOpen::Failed;
    const SaveRead read = read_own_save_or_backup(name, limit + 1, bytes);
    if (read == SaveRead::Read)
        return SlotOpen::Opened;
    return read == SaveRead::Missing ? SlotOpen::NotFound : SlotOpen::Failed;
}

// Reads the whole rest of an open file (at most `limit` + 1 bytes) and closes it; false on a read error.
bool slot_read_all(std::FILE* file, size_t limit, std::vector<uint8_t>* bytes)
{
    bytes->assign(limit + 1, 0);
    const size_t length = std::fread(bytes->data(), 1, bytes->size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    bytes->resize(length);
    return !failed;
}

// The imported retail map of a record slot, copied into `record`; false when there is none.
bool imported_map(uint32_t slot, uint8_t* record)
{
    const uint8_t* imported = design_hooks().port_retail_design_map(slot);
    if (imported == nullptr || port_retail_design_record_valid(imported) == 0)
        return false;
    std::memcpy(record, imported, kDesignRecordSize);
    return true;
}

// A valid record file of `kind`'s slot read into `record`; `found` tells whether a file was there at all.
bool record_file(uint32_t kind, uint32_t slot, uint8_t* record, bool* found)
{
    std::vector<uint8_t> bytes;
    const SlotOpen opened = slot_read(design_slot_path(kind, slot), kRecordReadLimit, &bytes);
    *found = opened != SlotOpen::NotFound;
    return opened == SlotOpen::Opened && design_record_parse(bytes.data(), bytes.size(), record);
}

void load_own()
{
    std::vector<uint8_t> bytes;
    const SlotOpen opened
        = slot_read(design_slot_path(kDesignKindOwn, design_room.design_slot), kDesignOwnFileSize, &bytes);
    if (opened == SlotOpen::NotFound)
        return;
    if (opened == SlotOpen::Failed) {
        design_room.design_invalid = 1;
        design_room.design_status = kDesignCannotOpenSlot;
        port_diagnostic("Design Room: slot %u could not be opened", design_room.design_slot + 1);
        return;
    }
    if (!design_own_map_parse(bytes.data(), bytes.size())) {
        std::memset(design_room.design_tiles, 0, kDesignOwnCells);
        std::memset(design_room.design_roster, 0, kDesignOwnCells);
        design_room.design_invalid = 1;
        design_room.design_status = kDesignInvalidMapFile;
        port_diagnostic("Design Room: slot %u holds an invalid map file", design_room.design_slot + 1);
        return;
    }
    design_room.design_status = kDesignSavedMapLoaded;
}

// Reads the cell table and attaches the draft, or reports that the table is unavailable.
void attach_draft(bool refit)
{
    if (!design_read_tile_codes()) {
        design_room.design_status = kDesignTableUnavailable;
        port_diagnostic("Design Room: the cell table %s could not be read", kTileCodesPath);
        return;
    }
    uint8_t* draft = design_room.design_retail_draft;
    if (refit) {
        const uint32_t width = draft[kDesignRecordWidth];
        const uint32_t height = draft[kDesignRecordHeight];
        uint16_t codes[kDesignRecordMaxCells];
        uint8_t terrain[kDesignRecordMaxCells];
        for (uint32_t cell = 0; cell < width * height; ++cell)
            codes[cell] = design_record_code(draft, cell);
        design_draft_terrain(draft, terrain);
        port_design_refit_draft(codes, terrain, width, height);
        for (uint32_t cell = 0; cell < width * height; ++cell)
            design_record_set_code(draft, cell, codes[cell]);
    }
    design_room.design_retail_map = draft;
}

void load_record()
{
    const uint32_t kind = design_room.design_retail;
    const uint32_t slot = design_room.design_slot;
    uint8_t* draft = design_room.design_retail_draft;
    if (port_retail_save_enabled() != 0) {
        if (imported_map(slot, draft)) {
            design_room.design_status = kDesignRetailMapLoaded;
        } else {
            design_generate_map();
            design_room.design_status = kDesignNewRetailDraft;
        }
        attach_draft(false);
        return;
    }
    std::vector<uint8_t> bytes;
    const SlotOpen opened = slot_read(design_slot_path(kind, slot), kRecordReadLimit, &bytes);
    if (opened == SlotOpen::Failed) {
        design_room.design_invalid = 1;
        design_room.design_status = kDesignCannotOpenRetailDraft;
        port_diagnostic("Design Room: draft slot %u could not be opened", slot + 1);
        return;
    }
    if (opened == SlotOpen::Opened) {
        if (!design_record_parse(bytes.data(), bytes.size(), draft)) {
            design_room.design_invalid = 1;
            design_room.design_status = kDesignInvalidRetailDraft;
            port_diagnostic("Design Room: draft slot %u holds an invalid draft", slot + 1);
            return;
        }
        design_room.design_status = kDesignRetailDraftLoaded;
        attach_draft(kind == kDesignKindNew);
        return;
    }
    if (kind == kDesignKindNew) {
        design_generate_map();
    } else if (imported_map(slot, draft)) {
        design_room.design_status = kDesignImportedMap;
    } else {
        design_room.design_status = kDesignEmptyRetailSlot;
        return;
    }
    attach_draft(false);
}

bool file_exists_for(uint32_t kind, uint32_t slot)
{
    std::vector<uint8_t> first;
    return slot_read(design_slot_path(kind, slot), 0, &first) == SlotOpen::Opened;
}

// Whether a valid retail-draft or new-draft file of the slot exists.
bool draft_file_valid(uint32_t slot)
{
    uint8_t scratch[kDesignRecordSize];
    bool found = false;
    return record_file(kDesignKindRetail, slot, scratch, &found) || record_file(kDesignKindNew, slot, scratch, &found);
}

// Everything a failed load action puts back.
struct DesignSaved {
    uint8_t draft[kDesignRecordSize];
    uint8_t tiles[kDesignOwnCells];
    uint8_t roster[kDesignOwnCells];
    uint32_t slot;
    int32_t x;
    int32_t y;
    uint32_t owner;
    uint32_t army;
    uint32_t dirty;
    uint32_t invalid;
    bool attached;
};

void design_files_clear()
{
    design_slots = DesignSlotsState {};
}

} // namespace

bool design_own_map_parse(const uint8_t* bytes, size_t size)
{
    if (size < kOwnHeaderSize || std::memcmp(bytes, kOwnMagic, kOwnMagicSize) != 0)
        return false;
    const char version = static_cast<char>(bytes[kOwnMagicSize]);
    if (version < '1' || version > '4')
        return false;
    const size_t expected = version == '1' ? kOwnHeaderSize + 2 + kDesignOwnCells : kDesignOwnFileSize;
    if (size != expected || bytes[kOwnHeaderSize] != kDesignOwnWidth || bytes[kOwnHeaderSize + 1] != kDesignOwnHeight)
        return false;
    const uint8_t* tiles = bytes + kOwnHeaderSize + 2;
    const uint8_t brushes = version == '4' ? static_cast<uint8_t>(kDesignBrushCount) : kOwnBrushesOld;
    uint8_t roster[kDesignOwnCells] = {};
    for (uint32_t cell = 0; cell < kDesignOwnCells; ++cell) {
        if (tiles[cell] >= brushes)
            return false;
        if (version == '1')
            continue;
        uint8_t unit = tiles[kDesignOwnCells + cell];
        if (version == '2' && unit != 0) {
            const uint8_t code = unit & kLegacyCodeMask;
            if (unit > kLegacyMax || code < 1 || code > kLegacyCodeLast)
                return false;
            unit = static_cast<uint8_t>(((unit >> kLegacyArmyShift) & 1u) << 6 | design_legacy_units[code]);
        }
        const uint8_t type = unit & kOwnTypeMask;
        if (unit != 0 && ((unit & kOwnBitSeven) != 0 || type < kTypeFirst || type > kTypeLast))
            return false;
        roster[cell] = unit;
    }
    std::memcpy(design_room.design_tiles, tiles, kDesignOwnCells);
    std::memcpy(design_room.design_roster, roster, kDesignOwnCells);
    return true;
}

size_t design_own_map_write(uint8_t* out)
{
    std::memcpy(out, kOwnMagic, kOwnMagicSize);
    out[kOwnMagicSize] = static_cast<uint8_t>(kOwnVersionWritten);
    out[kOwnHeaderSize] = kDesignOwnWidth;
    out[kOwnHeaderSize + 1] = kDesignOwnHeight;
    std::memcpy(out + kOwnHeaderSize + 2, design_room.design_tiles, kDesignOwnCells);
    std::memcpy(out + kOwnHeaderSize + 2 + kDesignOwnCells, design_room.design_roster, kDesignOwnCells);
    return kDesignOwnFileSize;
}

bool design_record_parse(const uint8_t* bytes, size_t size, uint8_t* record)
{
    if (size != kDesignRecordSize || port_retail_design_record_valid(bytes) == 0)
        return false;
    std::memcpy(record, bytes, kDesignRecordSize);
    return true;
}

std::string design_slot_path(uint32_t kind, uint32_t slot)
{
    const std::optional<std::string> folder = platform::env_get("KEST_DESIGN_DIR");
    const std::string dir = folder && !folder->empty() ? *folder : std::string(".");
    const char* part = kind == kDesignKindOwn ? "" : (kind == kDesignKindRetail ? "retail-" : "new-");
    char name[kDesignNameBufferSize];
    const int length = std::snprintf(name, sizeof(name), "%s/kest-design-%s%u.map", dir.c_str(), part, slot + 1);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(name))
        return {};
    return name;
}

uint32_t design_slot_count(uint32_t kind)
{
    return kind == kDesignKindOwn ? kDesignOwnSlots : kDesignRecordSlots;
}

bool design_read_tile_codes()
{
    std::FILE* file = platform::open_file(port_files_root() + kTileCodesPath, "rb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    if (!slot_read_all(file, kTileCodesFileLimit, &bytes) || bytes.size() > kTileCodesFileLimit)
        return false;
    uint8_t table[kDesignTileCodeCount];
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(bytes.data(), bytes.size(), table, sizeof(table), &written, &consumed) != 0
        || written != kDesignTileCodeCount)
        return false;
    std::memcpy(design_room.design_tile_codes, table, sizeof(table));
    return true;
}

void design_load()
{
    design_hooks().port_map_editor_reset_view();
    // The screen's share: a stroke begun on the old map ends, the no-data message goes and the toolbar counts its
    // delay again. The transition is not cleared here. Keys and taps wait for a transition to end and the room's
    // opening starts without one, so the only transition a load meets is the load transition whose action it is; that
    // one plays its second half (the black corners shrink from 20 frames after the action) and ends 37 frames after
    // the action, which clearing it here would cut short.
    design_screen.design_stroke_active = 0;
    design_screen.design_no_data = 0;
    design_screen.design_toolbar_frame = design_hooks().port_front_frame();
    std::memset(design_room.design_tiles, 0, kDesignOwnCells);
    std::memset(design_room.design_roster, 0, kDesignOwnCells);
    design_room.design_leave = 0;
    design_room.design_invalid = 0;
    design_room.design_dirty = 0;
    design_room.design_army = 0;
    design_room.design_x = 0;
    design_room.design_y = 0;
    design_room.design_panel = 0;
    design_room.design_terrain_owner = 1;
    design_room.design_retail_map = nullptr;
    design_room.design_pointer_tool = kToolFollowMode;
    design_room.design_status = kDesignEmptySlot;
    if (design_room.design_retail == kDesignKindOwn)
        load_own();
    else
        load_record();
}

void design_save()
{
    if (design_room.design_invalid != 0) {
        design_room.design_status = kDesignChooseAnotherSlot;
        return;
    }
    const bool record = design_room.design_retail != kDesignKindOwn;
    if (record && design_room.design_retail_map == nullptr)
        return;
    if (record && port_retail_save_enabled() != 0) {
        if (design_room.design_retail == kDesignKindNew
            && design_hooks().port_retail_design_save(design_room.design_slot, design_room.design_retail_map) != 0) {
            design_room.design_dirty = 0;
            design_room.design_status = kDesignMapSavedRetail;
        } else {
            design_room.design_status = kDesignCouldNotSaveRetail;
        }
        return;
    }
    const std::string name = design_slot_path(design_room.design_retail, design_room.design_slot);
    if (name.empty()) {
        design_room.design_status = kDesignPathTooLong;
        return;
    }
    uint8_t content[kDesignRecordSize];
    size_t length = kDesignRecordSize;
    if (record) {
        std::memcpy(content, design_room.design_retail_map, kDesignRecordSize);
    } else {
        length = design_own_map_write(content);
    }
    bool created = false;
    if (write_save_file(name.c_str(), content, length, &created) == 0) {
        design_room.design_status = created ? kDesignCouldNotSave : kDesignCouldNotWrite;
        port_diagnostic("Design Room: saving %s failed", name.c_str());
        return;
    }
    design_room.design_dirty = 0;
    design_room.design_status = kDesignMapSaved;
}

int design_slot_exists(uint32_t slot)
{
    const uint32_t kind = design_room.design_retail;
    if (port_retail_save_enabled() != 0)
        return design_hooks().port_retail_design_map(slot) != nullptr ? 1 : 0;
    if (file_exists_for(kind, slot))
        return 1;
    return kind == kDesignKindRetail && design_hooks().port_retail_design_map(slot) != nullptr ? 1 : 0;
}

int design_read_slot_record(uint32_t slot, uint8_t* record)
{
    const uint32_t kind = design_room.design_retail;
    if (kind == kDesignKindOwn || record == nullptr)
        return 0;
    if (port_retail_save_enabled() != 0)
        return imported_map(slot, record) ? 1 : 0;
    bool found = false;
    if (record_file(kind, slot, record, &found))
        return 1;
    return !found && kind == kDesignKindRetail && imported_map(slot, record) ? 1 : 0;
}

int design_introduction_seen()
{
    const bool files = port_retail_save_enabled() == 0;
    for (uint32_t slot = 0; slot < kDesignRecordSlots; ++slot) {
        if (slot > 0 && files && draft_file_valid(slot - 1))
            return 1;
        if (design_hooks().port_retail_design_map(slot) != nullptr)
            return 1;
    }
    return files && draft_file_valid(kDesignRecordSlots - 1) ? 1 : 0;
}

void design_refresh_slots()
{
    design_files_clear();
    const uint32_t kind = design_room.design_retail;
    for (uint32_t slot = 0; slot < design_slot_count(kind); ++slot) {
        design_slots.present[slot] = design_slot_exists(slot) != 0 ? 1 : 0;
        if (kind == kDesignKindOwn)
            design_slots.valid[slot] = design_slots.present[slot];
        else
            design_slots.valid[slot]
                = design_slots.present[slot] != 0 && design_read_slot_record(slot, design_slots.records[slot]) != 0;
    }
}

void design_load_action(uint32_t target)
{
    if (target >= design_slot_count(design_room.design_retail) || design_slot_exists(target) == 0
        || design_slots.valid[target] == 0) {
        design_room.design_status = kDesignNoReadableMap;
        return;
    }
    DesignSaved saved {};
    std::memcpy(saved.draft, design_room.design_retail_draft, kDesignRecordSize);
    std::memcpy(saved.tiles, design_room.design_tiles, kDesignOwnCells);
    std::memcpy(saved.roster, design_room.design_roster, kDesignOwnCells);
    saved.slot = design_room.design_slot;
    saved.x = design_room.design_x;
    saved.y = design_room.design_y;
    saved.owner = design_room.design_terrain_owner;
    saved.army = design_room.design_army;
    saved.dirty = design_room.design_dirty;
    saved.invalid = design_room.design_invalid;
    saved.attached = design_room.design_retail_map != nullptr;
    design_room.design_slot = target;
    design_load();
    const bool counts = design_room.design_invalid == 0
        && (design_room.design_retail == kDesignKindOwn || design_room.design_retail_map != nullptr)
        && design_slot_exists(target) != 0;
    if (counts)
        return;
    std::memcpy(design_room.design_retail_draft, saved.draft, kDesignRecordSize);
    std::memcpy(design_room.design_tiles, saved.tiles, kDesignOwnCells);
    std::memcpy(design_room.design_roster, saved.roster, kDesignOwnCells);
    design_room.design_slot = saved.slot;
    design_room.design_x = saved.x;
    design_room.design_y = saved.y;
    design_room.design_terrain_owner = saved.owner;
    design_room.design_army = saved.army;
    design_room.design_dirty = saved.dirty;
    design_room.design_invalid = saved.invalid;
    design_room.design_retail_map = saved.attached ? design_room.design_retail_draft : nullptr;
    design_room.design_status = kDesignLoadFailedKept;
}

void design_save_action(uint32_t target)
{
    uint8_t* draft = design_room.design_retail_map;
    uint8_t name[kDesignRecordNameSize] = {};
    bool named = false;
    if (draft != nullptr && draft[kDesignRecordName] == 0) {
        const char* text = Text_Get(kDesignTextBase + kDesignSlotNameText + target);
        if (text != nullptr && text[0] != '\0') {
            std::memcpy(name, draft + kDesignRecordName, kDesignRecordNameSize);
            const size_t length = std::strlen(text);
            std::memset(draft + kDesignRecordName, 0, kDesignRecordNameSize);
            std::memcpy(
                draft + kDesignRecordName, text, length < kDesignRecordNameSize ? length : kDesignRecordNameSize);
            named = true;
        }
    }
    const uint32_t slot = design_room.design_slot;
    const uint32_t dirty = design_room.design_dirty;
    design_room.design_slot = target;
    design_save();
    if (named)
        std::memcpy(draft + kDesignRecordName, name, kDesignRecordNameSize);
    if (!design_status_is(kDesignMapSaved) && !design_status_is(kDesignMapSavedRetail)) {
        design_room.design_slot = slot;
        design_room.design_dirty = dirty;
    }
}

void design_files_reset()
{
    design_files_clear();
}

KEST_MODULE_RESET(Subsystem, design_files_reset)
