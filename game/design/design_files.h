// The Design Room's map files and slots. Outside retail save mode each slot is a file in the design folder
// (KEST_DESIGN_DIR, "." when unset or empty):
//
//   kind 0  "%s/kest-design-%u.map"         slots 1..4, the own map
//   kind 1  "%s/kest-design-retail-%u.map"  slots 1..3, a RetailDesignRecord (1828 bytes, nothing else)
//   kind 2  "%s/kest-design-new-%u.map"     slots 1..3, a RetailDesignRecord
//
// Own map file: "KRXMAP", the version character '1'..'4', width 16, height 12, 192 terrain bytes, 192 unit bytes
// (none in version '1'); always written as version '4' (393 bytes). A reader that finds no file under the name tries
// the name with ".bak" appended. Files are replaced through the saves' one routine (write_save_file): a failed save
// never leaves a ".tmp" file and never loses the previous file.
//
// In retail save mode the room works on the Design Room maps of the handheld save image instead (reached through
// the hooks, design_hooks.h). Every outcome is one of the fixed status texts below in `design_status`.
#pragma once

#include "game/design/design_model.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint32_t kDesignOwnSlots = 4;
inline constexpr uint32_t kDesignRecordSlots = 3;
inline constexpr uint32_t kDesignOwnFileSize = 393;
inline constexpr uint32_t kDesignNameBufferSize = 1024;
// The ui text id of Design Room text n is kDesignTextBase + n; texts 21 onward name the slots.
inline constexpr uint32_t kDesignTextBase = 0x7E000000;
inline constexpr uint32_t kDesignSlotNameText = 21;

inline constexpr const char* kDesignEmptySlot = "Empty slot";
inline constexpr const char* kDesignSavedMapLoaded = "Saved map loaded";
inline constexpr const char* kDesignInvalidMapFile = "Invalid map file";
inline constexpr const char* kDesignCannotOpenSlot = "Cannot open save slot";
inline constexpr const char* kDesignRetailDraftLoaded = "Retail draft loaded";
inline constexpr const char* kDesignInvalidRetailDraft = "Invalid retail draft";
inline constexpr const char* kDesignCannotOpenRetailDraft = "Cannot open retail draft";
inline constexpr const char* kDesignImportedMap = "Imported map";
inline constexpr const char* kDesignEmptyRetailSlot = "Empty retail slot";
inline constexpr const char* kDesignRetailMapLoaded = "Retail map loaded";
inline constexpr const char* kDesignNewRetailDraft = "New retail draft";
inline constexpr const char* kDesignTableUnavailable = "Terrain table unavailable";
inline constexpr const char* kDesignChooseAnotherSlot = "Choose another slot";
inline constexpr const char* kDesignMapSaved = "Map saved";
inline constexpr const char* kDesignMapSavedRetail = "Map saved to retail file";
inline constexpr const char* kDesignCouldNotSaveRetail = "Could not save retail map";
inline constexpr const char* kDesignPathTooLong = "Design save path too long";
inline constexpr const char* kDesignCouldNotWrite = "Could not write map";
inline constexpr const char* kDesignCouldNotSave = "Could not save map";
inline constexpr const char* kDesignNoReadableMap = "No readable map in slot";
inline constexpr const char* kDesignLoadFailedKept = "Could not load map; draft retained";

// The slot lists (one entry per slot of the current kind).
struct DesignSlotsState {
    uint32_t present[kDesignOwnSlots]; // the slot's file exists
    uint32_t valid[kDesignOwnSlots]; // and holds a readable map
    uint8_t records[kDesignOwnSlots][kDesignRecordSize]; // the map record read from it (retail and new kinds)
};

extern DesignSlotsState design_slots;

// Checks an own map file's content (any version) and, only when it is sound, puts its terrain and units into the
// model; false for any fault of the content.
bool design_own_map_parse(const uint8_t* bytes, size_t size);
// Writes the model's own map as the file content of version '4' into `out` (kDesignOwnFileSize bytes); answers the
// length.
size_t design_own_map_write(uint8_t* out);
// Copies a record-kind file's content into `record` when it is exactly one valid record; false (nothing copied)
// otherwise.
bool design_record_parse(const uint8_t* bytes, size_t size, uint8_t* record);

// The file name of slot `slot` (0-based) of editing kind `kind`; "" when the name does not fit 1024 bytes.
std::string design_slot_path(uint32_t kind, uint32_t slot);
// The number of slots of a kind (4 or 3).
uint32_t design_slot_count(uint32_t kind);

// Loads slot `design_slot` of kind `design_retail`.
void design_load();
// Saves the current map to slot `design_slot`.
void design_save();
// 1 when the slot of the current kind has something to load.
int design_slot_exists(uint32_t slot);
// 1 when a valid record was read for a record-kind slot into `record` (0 for kind 0).
int design_read_slot_record(uint32_t slot, uint8_t* record);
// 1 when any record-layout map exists (imported or, outside retail save mode, a valid draft file).
int design_introduction_seen();
// Re-probes every slot of the current kind into the slot lists.
void design_refresh_slots();
// The screen's load and save actions on slot `target`.
void design_load_action(uint32_t target);
void design_save_action(uint32_t target);
// Reads the cell table "bmap/003" of the ROM tree into `design_tile_codes`; false when it cannot be read.
bool design_read_tile_codes();

// Forgets the slot lists (start of each test).
void design_files_reset();
