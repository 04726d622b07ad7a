#include "game/saves/retail_image.h"

#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

RetailImageState retail_image_state;

namespace {

// Fields of a slot.
constexpr uint8_t kRetailSlotMagic[4] = { 't', 'p', 'x', 'r' };
constexpr uint32_t kRetailSlotMarker = 4;
constexpr uint32_t kRetailSlotVersion = 5;
constexpr uint32_t kRetailSlotChecksum = 6;
constexpr uint32_t kRetailSlotGeneration = 8;
constexpr uint32_t kRetailSlotPart = 12;
constexpr uint32_t kRetailSlotRecord = 13;
constexpr uint32_t kRetailSlotPartOffset = 14;
constexpr uint32_t kRetailSlotPartLength = 100;
constexpr uint8_t kRetailMarkerFirst = 0x55;
constexpr uint8_t kRetailMarkerSecond = 0xAA;
constexpr uint8_t kRetailFree = 0xFF;
// The save memory's 21 slots (then 4,096 bytes that hold nothing), each read where it lies in the file's bytes.
using RetailSlots = std::array<const uint8_t*, kRetailSlotCount>;

// The emulator footer: a text, the u32 size of the save memory, 20 bytes of the emulator's, a closing text.
constexpr char kRetailFooterText[]
    = "|<--Snip above here to create a raw sav by excluding this Tarnlix savedata footer:";
constexpr char kRetailFooterEnd[] = "|-TARNLIX SAVE-|";
constexpr uint32_t kRetailFooterTextSize = sizeof(kRetailFooterText) - 1;
constexpr uint32_t kRetailFooterEndSize = sizeof(kRetailFooterEnd) - 1;
constexpr uint32_t kRetailFooterSize = kRetailFooterBytes;
static_assert(kRetailFooterTextSize == 82 && kRetailFooterEndSize == 16);
static_assert(kRetailFooterTextSize + 4 + 20 + kRetailFooterEndSize == kRetailFooterSize);
// A footer file's body must be longer than the 20 slots after slot 0 and the unused end.
constexpr uint32_t kRetailFooterBodyMin = kRetailSaveSize - kRetailSlotSize;
static_assert(kRetailReadSize == kRetailSaveSize + kRetailFooterSize);

// The reader's messages.
constexpr const char* kRetailOpenFailed = "Could not open retail save.";
constexpr const char* kRetailNotAFile = "Retail save is not a regular file.";
constexpr const char* kRetailNoMemory = "Not enough memory for retail save.";
constexpr const char* kRetailTruncated = "Retail save is truncated or has an unsupported backup format.";
constexpr const char* kRetailNoProgress = "No complete retail version-29 progress record found.";
constexpr const char* kRetailBadParts = "Retail progress has invalid lengths, gaps or overlapping parts.";
constexpr const char* kRetailBadTable = "Retail slot table references a damaged or mismatched slot.";

// Design map record fields.
constexpr uint32_t kDesignWidth = 0;
constexpr uint32_t kDesignHeight = 1;
constexpr uint32_t kDesignCells = 2;
constexpr uint32_t kDesignPlayers = 1219;
constexpr uint32_t kDesignArmies = 1221;
constexpr uint32_t kDesignUnits = 1227;
constexpr uint32_t kDesignMaxWidth = 30;
constexpr uint32_t kDesignMaxHeight = 20;
constexpr uint32_t kDesignMaxCells = 600;
constexpr uint32_t kDesignMaxCode = 1023;
constexpr uint32_t kDesignMaxUnits = 50;
constexpr uint32_t kDesignMaxArmy = 5;

// The longest record: a battle record.
constexpr uint32_t kRetailRecordMax = kRetailBattleRecordSize;
static_assert(kRetailRecordMax >= kRetailProgressRecordSize && kRetailRecordMax >= kRetailDesignRecordSize);

// Where a record lies in the decoded image, its length and the mask bit that says it is present.
struct RetailRecordPlace {
    uint32_t at;
    uint32_t length;
    uint32_t mask_at; // 0: record 0, which has no mask
    uint32_t mask_bit;
};

RetailRecordPlace retail_record_place(uint32_t record)
{
    if (record == 0)
        return { 0, kRetailProgressRecordSize, 0, 0 };
    if (record <= 6)
        return { kRetailImageBattleRecords + (record - 1) * kRetailBattleRecordSize, kRetailBattleRecordSize,
            kRetailImageBattleMask, record };
    if (record <= 9)
        return { kRetailImageDesignRecords + (record - 7) * kRetailDesignRecordSize, kRetailDesignRecordSize,
            kRetailImageDesignMask, record - 7 };
    return { kRetailImageExtraRecords + (record - 10) * kRetailDesignRecordSize, kRetailDesignRecordSize,
        kRetailImageExtraMask, record - 10 };
}

void retail_set_message(char* message, uint32_t capacity, const char* text)
{
    if (message != nullptr && capacity > 0)
        std::snprintf(message, capacity, "%s", text);
}

uint8_t retail_slot_sum(const uint8_t* slot)
{
    uint32_t sum = 0;
    for (uint32_t at = 0; at < kRetailSlotSize; ++at)
        sum += slot[at];
    return static_cast<uint8_t>(sum);
}

// The slot bookkeeping of the game logic, which the reader borrows and gives back whatever the outcome.
class RetailBookkeepingScope {
public:
    RetailBookkeepingScope()
    {
        std::memcpy(table_, save_records_state.data_02297f3c, sizeof(table_));
        std::memcpy(generations_, save_records_state.data_02297fa8, sizeof(generations_));
    }
    ~RetailBookkeepingScope()
    {
        std::memcpy(save_records_state.data_02297f3c, table_, sizeof(table_));
        std::memcpy(save_records_state.data_02297fa8, generations_, sizeof(generations_));
    }
    RetailBookkeepingScope(const RetailBookkeepingScope&) = delete;
    RetailBookkeepingScope& operator=(const RetailBookkeepingScope&) = delete;

private:
    uint8_t table_[kRetailRecordTableSize];
    uint32_t generations_[kRetailSlotCount];
};

// Assembles the newest complete copy of a record from the slots into `destination` (`length` bytes). With the
// stale-slot rule, a slot that the bookkeeping gives the record but that is not part of that copy fails it.
bool retail_assemble(const RetailSlots& slots, uint32_t record, uint8_t* destination, uint32_t length, bool stale)
{
    const int first = Save_FindNewestRecord(record);
    if (first < 0)
        return false;
    const uint32_t parts = (save_records_state.data_02297f3c[kRetailRecordPartsAt + first] & 0x0Fu) + 1;
    // On the stack: the reader runs once per record, and a heap block each time cost more than the check.
    std::array<bool, kRetailRecordMax> written {};
    uint32_t copied = 0;
    uint32_t total = 0;
    for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot) {
        const bool selected = (save_records_state.data_02297f3c[kRetailRecordFlagsAt + slot] & kRetailSlotMarked) != 0;
        const bool holds = save_records_state.data_02297f3c[slot] == record;
        if (stale && holds && !selected)
            return false;
        if (!selected)
            continue;
        if (!holds || (save_records_state.data_02297f3c[kRetailRecordPartsAt + slot] & 0x0Fu) + 1 != parts)
            return false;
        const uint8_t* bytes = slots[slot];
        const uint32_t offset = byte_cursor::load_u16le(bytes + kRetailSlotPartOffset);
        const uint32_t partLength = byte_cursor::load_u16le(bytes + kRetailSlotPartLength);
        if (offset > length || partLength < 1 || partLength > kRetailSlotPayloadMax || partLength > length - offset)
            return false;
        for (uint32_t at = offset; at < offset + partLength; ++at) {
            if (written[at])
                return false;
            written[at] = true;
        }
        std::memcpy(destination + offset, bytes + kRetailSlotPayload, partLength);
        ++copied;
        total += partLength;
    }
    return copied == parts && total == length;
}

// Steps 3 to 7 of the reader on the 21 slots: 0 on success, else the message.
const char* retail_decode_slots(const RetailSlots& slots, uint8_t* image)
{
    for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot) {
        const uint8_t* bytes = slots[slot];
        const bool valid = port_retail_slot_valid(bytes);
        save_records_state.data_02297f3c[slot] = valid ? bytes[kRetailSlotRecord] : kRetailFree;
        save_records_state.data_02297f3c[kRetailRecordPartsAt + slot] = valid ? bytes[kRetailSlotPart] : 0;
        save_records_state.data_02297f3c[kRetailRecordFlagsAt + slot] = 0;
        save_records_state.data_02297fa8[slot] = valid ? byte_cursor::load_u32le(bytes + kRetailSlotGeneration) : 0;
    }
    if (Save_FindNewestRecord(0) < 0)
        return kRetailNoProgress;
    int partZero = -1;
    for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot)
        if ((save_records_state.data_02297f3c[kRetailRecordFlagsAt + slot] & kRetailSlotMarked) != 0
            && (save_records_state.data_02297f3c[kRetailRecordPartsAt + slot] >> 4) == 0)
            partZero = static_cast<int>(slot);
    if (partZero < 0 || !retail_assemble(slots, 0, image, kRetailProgressRecordSize, false))
        return kRetailBadParts;

    // The slot table of the progress record's first part says which slot holds which record.
    const uint8_t* table = slots[partZero] + kRetailSlotTable;
    for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot)
        if (table[slot] != kRetailFree && table[slot] != save_records_state.data_02297f3c[slot])
            return kRetailBadTable;
    for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot)
        save_records_state.data_02297f3c[slot] = table[slot];

    // One buffer for every record: an assembled copy fills all of its length.
    std::array<uint8_t, kRetailRecordMax> bytes;
    for (uint32_t record = 1; record < kRetailRecordCount; ++record) {
        const RetailRecordPlace place = retail_record_place(record);
        if (!retail_assemble(slots, record, bytes.data(), place.length, true))
            continue;
        if (record >= 7 && record <= 9 && port_retail_design_record_valid(bytes.data()) == 0)
            continue;
        std::memcpy(image + place.at, bytes.data(), place.length);
        const uint32_t mask = byte_cursor::load_u32le(image + place.mask_at) | 1u << place.mask_bit;
        for (uint32_t at = 0; at < 4; ++at)
            image[place.mask_at + at] = static_cast<uint8_t>(mask >> (8 * at));
    }
    return nullptr;
}

// True when the kRetailFooterSize bytes at `footer` are the emulator's footer.
bool retail_footer_at(const uint8_t* footer)
{
    return std::memcmp(footer, kRetailFooterText, kRetailFooterTextSize) == 0
        && byte_cursor::load_u32le(footer + kRetailFooterTextSize) == kRetailSaveSize
        && std::memcmp(footer + kRetailFooterSize - kRetailFooterEndSize, kRetailFooterEnd, kRetailFooterEndSize) == 0;
}

// The footer that the retail save ended in when it was last read, written back after the image.
struct RetailFooterState {
    std::string path; // the save's name; empty when the last read found no footer
    std::array<uint8_t, kRetailFooterSize> footer {};
};
RetailFooterState retail_footer_state;

// The 21 slots of a file's bytes, where they lie in it: from offset 0 for a raw image; after a footer, slot 0 blank
// and slots 1..20 ending 4,096 bytes before the end of the body. False when the file is neither.
bool retail_extract_slots(const uint8_t* file, size_t length, RetailSlots& slots)
{
    // Slot 0 of a footer file: free space.
    static const std::vector<uint8_t> blank(kRetailSlotSize, kRetailFree);
    if (length >= kRetailFooterSize && length - kRetailFooterSize < kRetailSaveSize) {
        const size_t body = length - kRetailFooterSize;
        if (retail_footer_at(file + body)) {
            if (body <= kRetailFooterBodyMin)
                return false;
            slots[0] = blank.data();
            for (uint32_t slot = 1; slot < kRetailSlotCount; ++slot)
                slots[slot] = file + (body - kRetailFooterBodyMin) + static_cast<size_t>(slot - 1) * kRetailSlotSize;
            return true;
        }
    }
    if (length < kRetailSaveSize)
        return false;
    for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot)
        slots[slot] = file + static_cast<size_t>(slot) * kRetailSlotSize;
    return true;
}

} // namespace

bool port_retail_slot_valid(const uint8_t* slot)
{
    const uint8_t marker = slot[kRetailSlotMarker];
    const uint8_t last = slot[kRetailSlotSize - 1];
    if (std::memcmp(slot, kRetailSlotMagic, sizeof(kRetailSlotMagic)) != 0)
        return false;
    if (!((marker == kRetailMarkerFirst && last == kRetailMarkerSecond)
            || (marker == kRetailMarkerSecond && last == kRetailMarkerFirst)))
        return false;
    const uint8_t checksum = slot[kRetailSlotChecksum];
    return retail_slot_sum(slot) == checksum && slot[kRetailSlotChecksum + 1] == static_cast<uint8_t>(~checksum)
        && slot[kRetailSlotVersion] == kRetailSaveVersion;
}

int Save_CheckBuffer()
{
    return port_retail_slot_valid(retail_image_state.data_02298050) ? 0 : 1;
}

int Save_FindNewestRecord(uint32_t record)
{
    uint8_t* flags = save_records_state.data_02297f3c + kRetailRecordFlagsAt;
    const uint8_t* parts = save_records_state.data_02297f3c + kRetailRecordPartsAt;
    bool excluded[kRetailSlotCount] = {};
    for (;;) {
        for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot)
            flags[slot] = static_cast<uint8_t>(flags[slot] & ~kRetailSlotMarked);
        int first = -1;
        uint32_t generation = 0;
        uint32_t seen[16] = {};
        for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot) {
            if (save_records_state.data_02297f3c[slot] != record || excluded[slot])
                continue;
            if (first >= 0 && save_records_state.data_02297fa8[slot] < generation)
                continue;
            if (first < 0 || save_records_state.data_02297fa8[slot] > generation) {
                for (uint32_t earlier = 0; earlier < slot; ++earlier)
                    flags[earlier] = static_cast<uint8_t>(flags[earlier] & ~kRetailSlotMarked);
                std::fill(std::begin(seen), std::end(seen), 0u);
                first = static_cast<int>(slot);
                generation = save_records_state.data_02297fa8[slot];
            }
            flags[slot] = static_cast<uint8_t>(flags[slot] | kRetailSlotMarked);
            ++seen[parts[slot] >> 4];
        }
        if (first < 0)
            return -1;
        const uint32_t last = parts[first] & 0x0Fu;
        bool complete = true;
        for (uint32_t index = 0; index < 16; ++index)
            complete = complete && seen[index] == (index <= last ? 1u : 0u);
        if (complete)
            return first;
        for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot)
            if (save_records_state.data_02297f3c[slot] == record
                && save_records_state.data_02297fa8[slot] == generation)
                excluded[slot] = true;
    }
}

int port_retail_design_record_valid(const uint8_t* record)
{
    const uint32_t width = record[kDesignWidth];
    const uint32_t height = record[kDesignHeight];
    const uint32_t players = record[kDesignPlayers];
    if (width > kDesignMaxWidth || height > kDesignMaxHeight || width * height < 1 || width * height > kDesignMaxCells)
        return 0;
    if (players < 2 || players > 4)
        return 0;
    for (uint32_t player = 0; player < players; ++player) {
        const uint32_t army = record[kDesignArmies + player];
        if (army < 1 || army > kDesignMaxArmy)
            return 0;
        for (uint32_t other = 0; other < player; ++other)
            if (record[kDesignArmies + other] == army)
                return 0;
    }
    uint32_t units[4] = {};
    for (uint32_t cell = 0; cell < width * height; ++cell) {
        if (byte_cursor::load_u16le(record + kDesignCells + 2 * cell) > kDesignMaxCode)
            return 0;
        const uint32_t unit = record[kDesignUnits + cell];
        if (unit == 0)
            continue;
        const uint32_t player = unit >> 6;
        const uint32_t type = unit & 0x3Fu;
        if (player >= players || type < 1 || type > kTypeLast || ++units[player] > kDesignMaxUnits)
            return 0;
    }
    return 1;
}

namespace {

// Steps 2 to 7 of the reader on a file's bytes: nullptr on success, else the message.
const char* retail_decode(const uint8_t* file, size_t length, uint8_t* image)
{
    std::memset(image, 0, kRetailProgressImageSize);
    RetailSlots slots {};
    if (!retail_extract_slots(file, length, slots))
        return kRetailTruncated;
    RetailBookkeepingScope borrowed;
    return retail_decode_slots(slots, image);
}

// What a refused file lacks, in words that lead to it.
std::string retail_refusal_reason(const char* failure, size_t length)
{
    if (failure == kRetailTruncated)
        return std::to_string(length)
            + " bytes, neither a save memory of 262144 bytes nor one in the emulator's form with its footer";
    if (failure == kRetailNoProgress)
        return "none of its slots holds a valid, complete copy of the version-29 progress record";
    if (failure == kRetailBadParts)
        return "the parts of its progress record leave gaps, overlap or have bad lengths";
    return "its slot table does not match the records its slots hold";
}

} // namespace

int port_retail_save_decode(const uint8_t* file, size_t length, uint8_t* image, char* message, uint32_t capacity)
{
    const char* failure = retail_decode(file, length, image);
    retail_set_message(message, capacity, failure != nullptr ? failure : "");
    return failure == nullptr ? 1 : 0;
}

std::string retail_save_refusal(const uint8_t* file, size_t length)
{
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[kRetailProgressImageSize]);
    if (!image)
        return "it could not be checked (not enough memory)";
    const char* failure = retail_decode(file, length, image.get());
    return failure != nullptr ? retail_refusal_reason(failure, length) : std::string();
}

bool retail_save_blank(const uint8_t* file, size_t length)
{
    if (length != kRetailSaveSize && !(length == kRetailReadSize && retail_footer_at(file + kRetailSaveSize)))
        return false;
    return std::all_of(file, file + kRetailSaveSize, [](uint8_t byte) { return byte == kRetailFree; });
}

std::string retail_save_damage(const uint8_t* file, size_t length)
{
    return retail_save_blank(file, length) ? std::string(kSaveHoldsNothing) : retail_save_refusal(file, length);
}

int retail_save_decode_named(
    const std::string& path, const uint8_t* file, size_t length, uint8_t* image, char* message, uint32_t capacity)
{
    const char* failure = retail_decode(file, length, image);
    // Fixed: a save whose content the reader refused was named by none of its texts; one line before the reader's
    // own names the file and what it lacks.
    if (failure != nullptr)
        port_report_line(
            1, "Could not use the retail save %s: %s.", path.c_str(), retail_refusal_reason(failure, length).c_str());
    retail_set_message(message, capacity, failure != nullptr ? failure : "");
    return failure == nullptr ? 1 : 0;
}

namespace {

// Room for the bytes the reader looks at; false with "Not enough memory for retail save." when there is none.
bool retail_reserve(std::vector<uint8_t>* bytes, char* message, uint32_t capacity)
{
    try {
        bytes->reserve(kRetailReadSize);
    } catch (const std::bad_alloc&) {
        retail_set_message(message, capacity, kRetailNoMemory);
        return false;
    }
    return true;
}

} // namespace

int port_retail_save_load(const char* path, std::vector<uint8_t>* bytes, char* message, uint32_t capacity)
{
    if (!retail_reserve(bytes, message, capacity))
        return 0;
    std::string reason;
    const SaveRead read = path != nullptr ? save_read_bytes(path, kRetailReadSize, bytes, &reason) : SaveRead::Missing;
    if (read == SaveRead::Read)
        return 1;
    // Fixed: the user was told "Could not open retail save." and neither which file nor why; the line before it
    // names both. Anything but a regular file (a FIFO would block the reader for good) is refused unopened.
    port_report_line(1, "Could not open %s: %s.", path != nullptr ? path : "", reason.c_str());
    retail_set_message(message, capacity, read == SaveRead::NotAFile ? kRetailNotAFile : kRetailOpenFailed);
    return 0;
}

int port_retail_save_read(const char* path, uint8_t* image, char* message, uint32_t capacity)
{
    std::vector<uint8_t> bytes;
    if (port_retail_save_load(path, &bytes, message, capacity) == 0) {
        std::memset(image, 0, kRetailProgressImageSize);
        return 0;
    }
    return retail_save_decode_named(path, bytes.data(), bytes.size(), image, message, capacity);
}

int retail_save_read_own(uint8_t* image, char* message, uint32_t capacity, bool* missing)
{
    std::vector<uint8_t> bytes;
    if (missing != nullptr)
        *missing = false;
    if (!retail_reserve(&bytes, message, capacity)) {
        std::memset(image, 0, kRetailProgressImageSize);
        return 0;
    }
    const std::string path = port_save_path(kSaveRetailVariable, kSaveRetailDefault);
    std::string name;
    const SaveRead read = read_own_save_or_backup(path, kRetailReadSize, &bytes, &name);
    // Fixed: a save in the emulator's form was written back as a raw image without the footer that the emulator
    // needs; the footer it ends in is kept for the writes of the image.
    retail_footer_state = RetailFooterState {};
    if (read == SaveRead::Read && bytes.size() >= kRetailFooterSize
        && retail_footer_at(bytes.data() + bytes.size() - kRetailFooterSize)) {
        retail_footer_state.path = path;
        std::memcpy(
            retail_footer_state.footer.data(), bytes.data() + bytes.size() - kRetailFooterSize, kRetailFooterSize);
    }
    if (missing != nullptr)
        *missing = read == SaveRead::Missing;
    if (read != SaveRead::Read) {
        std::memset(image, 0, kRetailProgressImageSize);
        retail_set_message(message, capacity, read == SaveRead::NotAFile ? kRetailNotAFile : kRetailOpenFailed);
        return 0;
    }
    return retail_save_decode_named(name, bytes.data(), bytes.size(), image, message, capacity);
}

void port_retail_save_encode(const uint8_t* image, uint8_t* save)
{
    std::memset(save, kRetailFree, kRetailSaveSize);
    uint8_t table[kRetailSlotCount];
    std::memset(table, kRetailFree, sizeof(table));
    bool present[kRetailRecordCount] = {};
    for (uint32_t record = 0; record < kRetailRecordCount; ++record) {
        const RetailRecordPlace place = retail_record_place(record);
        present[record] = record == 0 || (byte_cursor::load_u32le(image + place.mask_at) >> place.mask_bit & 1u) != 0;
        if (present[record])
            table[record] = static_cast<uint8_t>(record);
    }
    for (uint32_t record = 0; record < kRetailRecordCount; ++record) {
        if (!present[record])
            continue;
        const RetailRecordPlace place = retail_record_place(record);
        uint8_t* slot = save + static_cast<size_t>(record) * kRetailSlotSize;
        std::memset(slot, 0, kRetailSlotSize);
        std::memcpy(slot, kRetailSlotMagic, sizeof(kRetailSlotMagic));
        slot[kRetailSlotMarker] = kRetailMarkerFirst;
        slot[kRetailSlotVersion] = kRetailSaveVersion;
        slot[kRetailSlotGeneration] = 1;
        slot[kRetailSlotPart] = 0;
        slot[kRetailSlotRecord] = static_cast<uint8_t>(record);
        slot[kRetailSlotPartLength] = static_cast<uint8_t>(place.length);
        slot[kRetailSlotPartLength + 1] = static_cast<uint8_t>(place.length >> 8);
        std::memcpy(slot + kRetailSlotPayload, image + place.at, place.length);
        std::memcpy(slot + kRetailSlotTable, table, sizeof(table));
        slot[kRetailSlotSize - 1] = kRetailMarkerSecond;
        slot[kRetailSlotChecksum] = 0;
        slot[kRetailSlotChecksum + 1] = 0xFF;
        const uint8_t sum = retail_slot_sum(slot);
        slot[kRetailSlotChecksum] = sum;
        slot[kRetailSlotChecksum + 1] = static_cast<uint8_t>(~sum);
    }
}

const uint8_t* retail_save_footer(const std::string& path)
{
    return !retail_footer_state.path.empty() && retail_footer_state.path == path ? retail_footer_state.footer.data()
                                                                                 : nullptr;
}

void port_retail_check_buffer_reset()
{
    retail_image_state = RetailImageState {};
    retail_footer_state = RetailFooterState {};
}
KEST_MODULE_RESET(Runtime, port_retail_check_buffer_reset)
