// The handheld save image: 21 fixed slots of 12,288 bytes in a 256 KiB save memory, each holding one part of a
// record, and the decoded progress image (RetailProgressImage) that its records are reassembled into. The reader
// checks every slot, finds the newest complete copy of each record and refuses a damaged image with one of six
// messages; the encoder writes a decoded image back as a fresh image (one part per record, generation 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Size of a decoded progress image, and the places of its records and masks.
inline constexpr uint32_t kRetailProgressImageSize = 67476;
inline constexpr uint32_t kRetailProgressRecordSize = 5764;
inline constexpr uint32_t kRetailImageFlagBlock = 0;
inline constexpr uint32_t kRetailImageFlagBlockSize = 86;
inline constexpr uint32_t kRetailImagePlayRecords = 88;
inline constexpr uint32_t kRetailImageProfiles = 4276;
inline constexpr uint32_t kRetailImageCampaignStates = 5428;
inline constexpr uint32_t kRetailImageSurvivalRun = 5520;
inline constexpr uint32_t kRetailImageCombatCheckpoint = 5540;
inline constexpr uint32_t kRetailImageBattleRecords = 5764;
inline constexpr uint32_t kRetailBattleRecordSize = 8760;
inline constexpr uint32_t kRetailImageBattleMask = 58324;
inline constexpr uint32_t kRetailImageDesignRecords = 58328;
inline constexpr uint32_t kRetailDesignRecordSize = 1828;
inline constexpr uint32_t kRetailImageDesignMask = 63812;
inline constexpr uint32_t kRetailImageExtraRecords = 63816;
inline constexpr uint32_t kRetailImageExtraMask = 67472;

// The save memory: its size, the slots and the fields of a slot.
inline constexpr uint32_t kRetailSaveSize = 0x40000;
inline constexpr uint32_t kRetailSlotSize = 12288;
inline constexpr uint32_t kRetailSlotPayloadMax = 12164;
inline constexpr uint32_t kRetailSlotPayload = 102;
inline constexpr uint32_t kRetailSlotTable = 12266;
inline constexpr uint32_t kRetailSaveVersion = 29;
inline constexpr uint32_t kRetailRecordCount = 12;
// Size of a status text of the reader.
inline constexpr uint32_t kRetailMessageSize = 192;

// The game logic's check buffer of one slot (data_02298050) and its check: 0 when the slot in it is valid, else 1.
struct RetailImageState {
    uint8_t data_02298050[kRetailSlotSize] {};
};
extern RetailImageState retail_image_state;
int Save_CheckBuffer();
// Clears the check buffer (start of each test).
void port_retail_check_buffer_reset();
// Whether one slot of 12,288 bytes is valid: magic, marker and its complement, checksum and its complement, version.
bool port_retail_slot_valid(const uint8_t* slot);

// The slot index of the newest complete copy of a record in the slot bookkeeping (data_02297f3c, data_02297fa8), or
// -1; the slots of that copy carry kRetailSlotMarked afterwards, every other slot not.
int Save_FindNewestRecord(uint32_t record);

// 1 when a design map record (1,828 bytes) keeps its invariants: width 1..30, height 1..20, at most 600 cells,
// 2..4 players of different armies 1..5, cell codes at most 1023, units of used players and types 1..26, at most
// 50 units a player.
int port_retail_design_record_valid(const uint8_t* record);

// Decodes a save file's bytes into a progress image of kRetailProgressImageSize bytes (cleared first): 1 when a
// complete progress record was found, else 0 with the reason in `message` (when `capacity` is non-zero; emptied on
// success). The slot bookkeeping is left as it was.
int port_retail_save_decode(const uint8_t* file, size_t length, uint8_t* image, char* message, uint32_t capacity);
// What the reader finds wrong with a save file's bytes, in words that lead to it ("" when it decodes them). Bytes
// that cannot be checked for want of memory count as damaged, so that nothing unchecked is lost.
std::string retail_save_refusal(const uint8_t* file, size_t length);
// True when a save file's bytes are a blank save memory, as a new emulator file holds: 262144 bytes of 0xFF, alone or
// followed by the emulator's footer (and nothing more).
bool retail_save_blank(const uint8_t* file, size_t length);
// The check by which the retail save is kept aside before it is written over: retail_save_refusal, but a blank save
// memory holds nothing to keep (kSaveHoldsNothing, save_files.h).
std::string retail_save_damage(const uint8_t* file, size_t length);
// port_retail_save_decode of the bytes read from `path`: a refused file is said first, on standard error and in the
// log, with its name and what it lacks ("Could not use the retail save PATH: REASON."), then the reader's text.
int retail_save_decode_named(
    const std::string& path, const uint8_t* file, size_t length, uint8_t* image, char* message, uint32_t capacity);
// The most bytes of a save file that the reader looks at: a save memory with the emulator's 122-byte footer. A longer
// file is read from offset 0 like a raw image, and so is a file of exactly this length: a file's first
// kRetailReadSize bytes read as the whole file does.
inline constexpr uint32_t kRetailFooterBytes = 122;
inline constexpr uint32_t kRetailReadSize = kRetailSaveSize + kRetailFooterBytes;
// Reads the first kRetailReadSize bytes of a user's save file into `bytes`: 1, or 0 with "Could not open retail
// save." (anything but a regular file: "Retail save is not a regular file.") in `message`, after one line naming
// the path and the reason on standard error and in the log.
int port_retail_save_load(const char* path, std::vector<uint8_t>* bytes, char* message, uint32_t capacity);
// Reads a user's save file from the disk (port_retail_save_load) and decodes it: 1, or 0 with the reason in `message`
// as above.
int port_retail_save_read(const char* path, uint8_t* image, char* message, uint32_t capacity);
// Reads the game's own retail save (KEST_RETAIL_SAVE, or its ".bak" file when nothing has the name) and decodes it.
// `missing` (when not null) is set when neither is there. One that is there but cannot be read is kept as it is for
// the rest of the run and said once (save_files.h); the message is then the reader's as above.
int retail_save_read_own(uint8_t* image, char* message, uint32_t capacity, bool* missing);
// The emulator's footer (kRetailFooterBytes) that the retail save at `path` ended in when the game's own reader last
// read it, or nullptr when it ended in none (or another file was read since): its writes put it back after the image.
const uint8_t* retail_save_footer(const std::string& path);
// Encodes a progress image as a fresh save memory of kRetailSaveSize bytes.
void port_retail_save_encode(const uint8_t* image, uint8_t* save);
