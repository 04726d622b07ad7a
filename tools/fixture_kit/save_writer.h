// Save files of the game, written from the documented layouts: the handheld save image (slots, parts, generations,
// slot tables, the raw and the emulator-footer forms), the decoded progress image, the campaign progress text files
// of every version, the skills files, and the play counters, wallpaper and Versus skill-set files.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

inline constexpr uint32_t kSaveImageSize = 0x40000;
inline constexpr uint32_t kSaveSlotSize = 12288;
inline constexpr uint32_t kSaveSlotCount = 21;
inline constexpr uint32_t kSaveSlotPayloadMax = 12164;
inline constexpr uint32_t kSaveProgressSize = 5764;
inline constexpr uint32_t kSaveBattleRecordSize = 8760;
inline constexpr uint32_t kSaveDesignRecordSize = 1828;
inline constexpr uint32_t kSaveDecodedSize = 67476;
// The emulator footer's size (its text, the u32 size, 20 free bytes and the closing text).
inline constexpr uint32_t kSaveFooterSize = 122;

// The length of record 0..11.
uint32_t save_record_length(uint32_t record);
// Where record 1..11 lies in a decoded image, and its mask word and bit.
uint32_t save_decoded_at(uint32_t record);
uint32_t save_decoded_mask_at(uint32_t record);
uint32_t save_decoded_mask_bit(uint32_t record);

// One slot of the save memory.
struct SaveSlot {
    uint32_t record = 0;
    uint32_t part = 0; // index of this part
    uint32_t parts = 1; // number of parts of the record
    uint32_t generation = 1;
    uint32_t offset = 0; // of this part within the record
    Bytes payload; // 1..12164 bytes
    std::vector<uint8_t> table; // the slot table (21 bytes; empty: all 0xFF)
    uint8_t marker = 0x55;
    uint8_t version = 29;
    bool bad_checksum = false;
};

// The 12,288 bytes of a slot with its checksum.
Bytes save_slot_bytes(const SaveSlot& slot);

// A save memory being built: 0xFF everywhere until slots are placed.
class SaveImage {
public:
    SaveImage();
    SaveImage& slot(uint32_t index, const SaveSlot& slot);
    // Every record of a decoded image, one part each in slot = record id, generation 1, with a full slot table:
    // the form that the game writes.
    static SaveImage from_decoded(const Bytes& decoded);
    // The raw file (262,144 bytes).
    const Bytes& raw() const { return bytes_; }
    // The emulator form: the image without its first `cut` bytes, then the footer.
    Bytes with_footer(uint32_t cut) const;

private:
    Bytes bytes_;
};

// The retail save fuzz target's input: a form byte, then for form 0 (or any other value) the save file itself; for form
// 1 slot entries placed in a raw save memory and for form 2 the same memory in the emulator footer form (its first
// 4,096 bytes cut). A slot entry: the slot index (modulo 21), flags (bit 0 a wrong checksum, bit 1 version 28, bit 2
// the marker 0xAA first, bit 3 a slot table follows the payload), the generation, the part byte (part << 4 | parts -
// 1), the record, the u16 offset, the u16 payload length (1..12,164, else cut to it), the u16 count of payload bytes
// given and those bytes (the rest of the payload zero), then the 21-byte slot table when flagged (else a table that
// gives every placed slot its record). A short entry at the end is ignored.
struct SaveFuzzSlot {
    uint32_t index = 0;
    SaveSlot slot;
    uint32_t given = 0; // payload bytes carried; the rest of the payload reads zero
};
inline constexpr uint8_t kSaveFuzzFile = 0;
inline constexpr uint8_t kSaveFuzzRaw = 1;
inline constexpr uint8_t kSaveFuzzFooter = 2;
Bytes save_fuzz_input(uint8_t form, const std::vector<SaveFuzzSlot>& slots);
// The save file an input of the target stands for, built in `file` (its storage reused).
void save_fuzz_file(const uint8_t* input, size_t size, Bytes& file);

// A pattern payload for a record: byte i = (seed + i * 7) & 0xFF.
Bytes save_pattern(uint32_t length, uint32_t seed);
// A decoded image with record 0 and the given battle, design and further records filled with patterns; design
// records are valid maps (4 x 3 cells, two players of armies 1 and 2).
Bytes save_decoded(const std::vector<uint32_t>& records);
// A valid design map record.
Bytes save_design_record();
// Places in a decoded image: the flag block (game flags 32..94), the play records, the three campaign profile records
// (384 bytes each), the three campaign states (30 bytes each: last mission, current mission, a byte per mission 0..27
// with bit 0 = cleared), the Survival run and the Combat checkpoint.
inline constexpr uint32_t kSaveImagePlayRecords = 88;
inline constexpr uint32_t kSaveImageProfiles = 4276;
inline constexpr uint32_t kSaveImageProfileSize = 384;
inline constexpr uint32_t kSaveImageStates = 5428;
inline constexpr uint32_t kSaveImageStateSize = 30;
inline constexpr uint32_t kSaveImageSurvivalRun = 5520;
inline constexpr uint32_t kSaveImageCombatCheckpoint = 5540;
// A decoded image with nothing in it: all zero but each campaign state's last mission, 28 (none).
Bytes save_empty_decoded();
// The native import file: its marker and a decoded image.
Bytes native_import_file(const Bytes& decoded);
// A slot table that gives each listed slot its record (slot i holds records[i]; the rest free).
std::vector<uint8_t> save_table(const std::vector<uint32_t>& records);

// Campaign progress text of a version 1..4: flags, checkpoint, best, labs, 27 experience values, 27 counters.
struct CampaignFile {
    uint32_t version = 4;
    uint32_t flags = 0;
    uint32_t checkpoint = 0;
    uint32_t best = 0;
    uint32_t labs = 0;
    std::vector<uint32_t> experience = std::vector<uint32_t>(27, 0);
    std::vector<uint32_t> counters = std::vector<uint32_t>(27, 0);
};
std::string campaign_file_text(const CampaignFile& file);
// The skills file: the marker and 28 u32 SkillSets (entry 0 unused; 0xFFFFFFFF = none).
Bytes campaign_skills_file(const std::vector<uint32_t>& sets);
// The Versus skill-set file: the marker and CO 0..27 x set 0..3 u32 SkillSets.
Bytes versus_skills_file(const std::vector<uint32_t>& sets);
// The play counters file: 104 u32.
Bytes play_counters_file(const std::vector<uint32_t>& counters);

// kest_fixture "retail-save": writes a raw or footer-form save image; "fuzz-seed-retail-save" (compact inputs,
// save_fuzz_input), "fuzz-seed-campaign-progress", "fuzz-seed-save-files" (a form byte naming the file and whether
// it is the backup, then its bytes).
int run_retail_save_command(int argc, char** argv);
int run_fuzz_seed_retail_save_command(int argc, char** argv);
int run_fuzz_seed_campaign_progress_command(int argc, char** argv);
int run_fuzz_seed_save_files_command(int argc, char** argv);
// "fuzz-seed-native-import": native import files.
int run_fuzz_seed_native_import_command(int argc, char** argv);
// kest_fixture fuzz-seed-design-maps DIR: the Design Room's own map files of every version and a record-kind draft.
int run_fuzz_seed_design_maps_command(int argc, char** argv);

} // namespace kit
