#include "game/saves/play_progress.h"

#include "game/saves/retail_image.h"
#include "game/saves/retail_save.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The Versus skills file: its marker (text and terminating zero), then CO 0..27 x set 0..3 u32 SkillSets.
constexpr char kVersusSkillsMarker[] = "KEST-VERSUS-SKILLS-1";
constexpr size_t kVersusSkillsMarkerSize = sizeof(kVersusSkillsMarker);
constexpr uint32_t kVersusCoCount = 28;
constexpr uint32_t kVersusSkillsBytes = kVersusCoCount * kVersusSkillSets * 4;
static_assert(kVersusSkillsMarkerSize + kVersusSkillsBytes == kVersusSkillsFileSize);
static_assert(kPlayCounterCount * 4 == kPlayCountersFileSize);
// A CO play record's Versus skill sets follow its first word, its War Room set and a word of its own.
constexpr uint32_t kCoVersusSetsAt = 12;
constexpr uint8_t kVersusUnset = 0xFF;

struct PlayProgressState {
    // The Versus skill sets of the file (all 0xFF when none; all 0 until the first reset).
    uint8_t versus_skill_overrides[kVersusSkillsBytes] {};
    // The overrides were loaded.
    bool versus_skills_loaded = false;
};
PlayProgressState play_progress_state;

uint8_t* versus_set_in(uint8_t* playRecords, uint32_t co, uint32_t set)
{
    return playRecords + kPlayRecordsCoRecords + kPlayRecordsCoRecordSize * co + kCoVersusSetsAt + 4 * set;
}

bool play_write_file(const char* variable, const char* fallback, const uint8_t* bytes, size_t length)
{
    const std::string path = port_save_path(variable, fallback);
    return write_campaign_file(path.c_str(), bytes, length) != 0;
}

// Opens the retail save, lets `change` edit its play records and writes it; false when any step fails.
template <typename Change> bool play_retail_update(Change change)
{
    RetailImagePtr image = open_retail_image();
    if (!image)
        return false;
    change(image.get() + kRetailImagePlayRecords);
    return write_retail_image(image.get()) != 0;
}

// Reads one of the files of their own (or its ".bak" when the name cannot be read) and hands its bytes to `parse`;
// false when none was read or they are not `size` bytes (beginning with `marker`, when given). Fixed: a file refused
// as damaged was taken for none and the next save wrote over it; it is named as damaged (with the ".bak" beside it,
// which may hold the last good bytes), so that the save keeps it aside first.
template <typename Parse>
bool play_read_file(const char* variable, const char* fallback, size_t size, const char* marker, Parse parse)
{
    const SaveDamage damage = [size, marker](const uint8_t* bytes, size_t length) {
        if (length != size)
            return save_size_reason(length, size);
        if (marker != nullptr && std::memcmp(bytes, marker, std::strlen(marker) + 1) != 0)
            return std::string("its marker is not ") + marker;
        return std::string();
    };
    std::vector<uint8_t> bytes;
    if (read_checked_save(port_save_path(variable, fallback), size, damage, &bytes) != SaveCheck::Accepted)
        return false;
    return parse(bytes.data(), bytes.size());
}

} // namespace

bool play_counters_parse(const uint8_t* bytes, size_t length, uint32_t* counters)
{
    if (length != kPlayCountersFileSize)
        return false;
    for (uint32_t counter = 0; counter < kPlayCounterCount; ++counter)
        counters[counter] = byte_cursor::load_u32le(bytes + 4 * counter);
    return true;
}

bool wallpaper_parse(const uint8_t* bytes, size_t length, uint32_t* index)
{
    if (length != 1)
        return false;
    *index = bytes[0];
    return true;
}

bool versus_skills_parse(const uint8_t* bytes, size_t length, uint8_t* sets)
{
    if (length != kVersusSkillsFileSize || std::memcmp(bytes, kVersusSkillsMarker, kVersusSkillsMarkerSize) != 0)
        return false;
    std::memcpy(sets, bytes + kVersusSkillsMarkerSize, kVersusSkillsBytes);
    return true;
}

void port_play_counters_load()
{
    if (port_save_mode() == SaveMode::Retail)
        return;
    uint32_t counters[kPlayCounterCount];
    if (!play_read_file(kSaveCountersVariable, kSaveCountersDefault, kPlayCountersFileSize, nullptr,
            [&counters](const uint8_t* bytes, size_t length) { return play_counters_parse(bytes, length, counters); }))
        return;
    for (uint32_t counter = 0; counter < kPlayCounterCount; ++counter) {
        uint8_t* at = save_records_state.gPlayRecords + kPlayRecordsCounters + 4 * counter;
        const uint32_t value = std::max(byte_cursor::load_u32le(at), counters[counter]);
        for (uint32_t i = 0; i < 4; ++i)
            at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

int port_play_counters_save()
{
    if (port_save_mode() == SaveMode::Retail)
        return play_retail_update([](uint8_t* play) {
            std::memcpy(play + kPlayRecordsCounters, save_records_state.gPlayRecords + kPlayRecordsCounters,
                kPlayCountersFileSize);
        })
            ? 1
            : 0;
    return play_write_file(kSaveCountersVariable, kSaveCountersDefault,
               save_records_state.gPlayRecords + kPlayRecordsCounters, kPlayCountersFileSize)
        ? 1
        : 0;
}

uint32_t port_front_wallpaper_load()
{
    if (port_save_mode() != SaveMode::Retail) {
        uint32_t index = 0;
        if (play_read_file(kSaveWallpaperVariable, kSaveWallpaperDefault, 1, nullptr,
                [&index](const uint8_t* bytes, size_t length) { return wallpaper_parse(bytes, length, &index); }))
            return index;
    }
    return save_records_state.gPlayRecords[kPlayRecordsWallpaper];
}

int port_front_wallpaper_store(uint32_t index)
{
    const uint8_t value = static_cast<uint8_t>(index);
    const bool written = port_save_mode() == SaveMode::Retail
        ? play_retail_update([value](uint8_t* play) { play[kPlayRecordsWallpaper] = value; })
        : play_write_file(kSaveWallpaperVariable, kSaveWallpaperDefault, &value, 1);
    if (!written)
        return 0;
    save_records_state.gPlayRecords[kPlayRecordsWallpaper] = value;
    return 1;
}

void load_versus_skills()
{
    std::memset(
        play_progress_state.versus_skill_overrides, kVersusUnset, sizeof(play_progress_state.versus_skill_overrides));
    play_progress_state.versus_skills_loaded = true;
    if (port_save_mode() == SaveMode::Retail)
        return;
    uint8_t sets[kVersusSkillsBytes];
    if (!play_read_file(kSaveVersusSkillsVariable, kSaveVersusSkillsDefault, kVersusSkillsFileSize, kVersusSkillsMarker,
            [&sets](const uint8_t* bytes, size_t length) { return versus_skills_parse(bytes, length, sets); }))
        return;
    std::memcpy(play_progress_state.versus_skill_overrides, sets, sizeof(sets));
    for (uint32_t co = 1; co < kVersusCoCount; ++co)
        for (uint32_t set = 0; set < kVersusSkillSets; ++set) {
            const uint8_t* entry = sets + 4 * (kVersusSkillSets * co + set);
            if (entry[0] != kVersusUnset)
                std::memcpy(versus_set_in(save_records_state.gPlayRecords, co, set), entry, 4);
        }
}

int port_versus_progress_save_skills(uint32_t co, uint32_t set, uint32_t value)
{
    if (co < 1 || co >= kVersusCoCount || set >= kVersusSkillSets)
        return 0;
    uint8_t bytes[4];
    for (uint32_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    if (port_save_mode() == SaveMode::Retail) {
        if (!play_retail_update([&](uint8_t* play) { std::memcpy(versus_set_in(play, co, set), bytes, 4); }))
            return 0;
        std::memcpy(versus_set_in(save_records_state.gPlayRecords, co, set), bytes, 4);
        return 1;
    }
    if (!play_progress_state.versus_skills_loaded)
        load_versus_skills();
    uint8_t* entry = play_progress_state.versus_skill_overrides + 4 * (kVersusSkillSets * co + set);
    uint8_t old[4];
    std::memcpy(old, entry, 4);
    std::memcpy(entry, bytes, 4);
    uint8_t file[kVersusSkillsFileSize];
    std::memcpy(file, kVersusSkillsMarker, kVersusSkillsMarkerSize);
    std::memcpy(file + kVersusSkillsMarkerSize, play_progress_state.versus_skill_overrides, kVersusSkillsBytes);
    if (!play_write_file(kSaveVersusSkillsVariable, kSaveVersusSkillsDefault, file, sizeof(file))) {
        std::memcpy(entry, old, 4);
        return 0;
    }
    std::memcpy(versus_set_in(save_records_state.gPlayRecords, co, set), bytes, 4);
    return 1;
}

void port_play_progress_reset()
{
    play_progress_state = PlayProgressState {};
    std::memset(
        play_progress_state.versus_skill_overrides, kVersusUnset, sizeof(play_progress_state.versus_skill_overrides));
}
KEST_MODULE_RESET(Subsystem, port_play_progress_reset)
