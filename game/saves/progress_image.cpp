#include "game/saves/progress_image.h"

#include "game/saves/campaign_progress.h"
#include "game/saves/play_progress.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "platform/env.h"
#include "platform/fs.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr char kNativeImportMarker[] = "KEST-IMPORT-1";
static_assert(sizeof(kNativeImportMarker) == kNativeImportMarkerSize);
static_assert(kNativeImportMarkerSize + kRetailProgressImageSize == kNativeImportFileSize);
constexpr uint32_t kImportDesignSlots = 3;
constexpr uint32_t kImportDesignMaskLimit = 8;
// A fresh image's campaign states name no last mission.
constexpr uint8_t kImportNoLastMission = 28;

// Campaign missions: the last story mission, the first lab mission, and the missions in all.
constexpr uint32_t kImportLastStory = 24;
constexpr uint32_t kImportFirstLab = 25;
constexpr uint32_t kImportMissions = 28;
constexpr uint32_t kImportEntryDays = 0xFFF00u;
constexpr uint32_t kImportEntryScoreShift = 20;
// The play records' settings that a larger value would break, and the value each then takes.
constexpr uint8_t kImportCutscenesMax = 4;
constexpr uint8_t kImportMusicMax = 1;
constexpr uint32_t kImportExperienceBits = 0x7FFFFu;
constexpr uint32_t kImportExperiencePerRank = 1000;

const char* const kImportProfileRefused = "Profile must be 1, 2 or 3.";

// The imported Design Room maps of the last load or install.
struct ProgressImageState {
    uint32_t imported_design_mask = 0;
    uint8_t imported_design_maps[kImportDesignSlots][kRetailDesignRecordSize] {};
};
ProgressImageState progress_image_state;

// What the last read of the native import file refused (its name and the reason; empty when it was accepted or not
// read), and whether the saves it blocks were said to be blocked in this run.
struct ImportDamageState {
    std::string refused_name;
    std::string refused_reason;
    bool block_said = false;
};
ImportDamageState import_damage_state;

// The reason a native import file that was read is refused, or "" when it is accepted.
std::string native_import_refusal(const uint8_t* bytes, size_t length)
{
    if (length != kNativeImportFileSize)
        return save_size_reason(length, kNativeImportFileSize);
    if (std::memcmp(bytes, kNativeImportMarker, kNativeImportMarkerSize) != 0)
        return std::string("its marker is not ") + kNativeImportMarker;
    const uint8_t* body = bytes + kNativeImportMarkerSize;
    const uint32_t designs = byte_cursor::load_u32le(body + kRetailImageDesignMask);
    if (designs >= kImportDesignMaskLimit)
        return "its Design Room map mask " + std::to_string(designs) + " is not below 8";
    for (uint32_t slot = 0; slot < kImportDesignSlots; ++slot)
        if ((designs >> slot & 1u) != 0
            && port_retail_design_record_valid(body + kRetailImageDesignRecords + kRetailDesignRecordSize * slot) == 0)
            return "its Design Room map " + std::to_string(slot + 1) + " is not valid";
    return {};
}

void import_reset_state()
{
    port_campaign_imported_set(CampaignImported {});
    progress_image_state = ProgressImageState {};
}

std::string import_native_path()
{
    return port_save_path(kSaveImportVariable, kSaveImportDefault);
}

std::string import_retail_path()
{
    return port_save_path(kSaveRetailVariable, kSaveRetailDefault);
}

RetailImagePtr import_new_image()
{
    return RetailImagePtr(new (std::nothrow) uint8_t[kRetailProgressImageSize]);
}

// A fresh native import image: all zero but for the campaign states' last mission.
void import_fresh_native(uint8_t* image)
{
    std::memset(image, 0, kRetailProgressImageSize);
    for (uint32_t profile = 0; profile < 3; ++profile)
        image_campaign_state(image, profile)[0] = kImportNoLastMission;
}

uint32_t import_entry_days(uint32_t entry)
{
    return entry & kImportEntryDays;
}

// The number of present mission entries of a profile record (the list ends at the first absent one).
uint32_t import_entries_present(const uint8_t* record)
{
    uint32_t count = 0;
    while (count < kImportMissions
        && import_entry_days(byte_cursor::load_u32le(record + kProfileEntries + 4 * count)) != 0)
        ++count;
    return count;
}

// Stores a mission entry: over the entry of the same mission, else appended (the next entry marked absent).
void import_store_entry(uint8_t* record, uint32_t entry)
{
    const uint32_t present = import_entries_present(record);
    uint8_t* entries = record + kProfileEntries;
    for (uint32_t at = 0; at < present; ++at)
        if ((byte_cursor::load_u32le(entries + 4 * at) & 0xFFu) == (entry & 0xFFu)) {
            byte_cursor::store_u32le(entries + 4 * at, entry);
            return;
        }
    if (present == kImportMissions)
        return;
    byte_cursor::store_u32le(entries + 4 * present, entry);
    if (present + 1 < kImportMissions)
        byte_cursor::store_u32le(entries + 4 * (present + 1), 0);
}

// Raises the best average mission score of the profile's difficulty when the present entries beat it.
void import_raise_best_average(const uint8_t* record, uint8_t* play)
{
    const uint32_t present = import_entries_present(record);
    if (present == 0)
        return;
    uint32_t sum = 0;
    for (uint32_t at = 0; at < present; ++at)
        sum += byte_cursor::load_u32le(record + kProfileEntries + 4 * at) >> kImportEntryScoreShift;
    const uint32_t average = sum / present;
    uint8_t* best = play + kPlayRecordsBestAverages + (record[kCampaignProfileHardByte] != 0 ? 2 : 0);
    if (average > byte_cursor::load_u16le(best))
        byte_cursor::store_u16le(best, average);
}

// Steps 9 and 10 of the merge: the suspended battle's fields, then the state bytes and the summary.
void import_profile_battle(uint8_t* image, uint32_t profile, uint32_t* last, uint32_t* current)
{
    uint8_t* record = image_profile(image, profile);
    uint8_t* play = image + kRetailImagePlayRecords;
    const uint8_t* summary = play + kPlayRecordsSummaries + kPlayRecordsSummarySize * profile;
    if (!image_has_battle(image, 2 + profile))
        return;
    const uint8_t* battle = image_battle_record(image, 2 + profile);
    const uint32_t map = byte_cursor::load_u16le(battle + kBattleRecordMap);
    record[kProfileSuspended] = 1;
    byte_cursor::store_u16le(record + kProfileSuspendedDay, byte_cursor::load_u16le(battle + kBattleRecordDay));
    byte_cursor::store_u16le(record + kProfileSuspendedMap, map);
    if (byte_cursor::load_u16le(summary + kProfileSuspendedMap) == map)
        byte_cursor::store_u16le(
            record + kProfileSuspendedBest, byte_cursor::load_u16le(summary + kProfileSuspendedBest));
    if (map >= kProgressFirstCampaignMap && map < kProgressFirstCampaignMap + kImportMissions)
        *last = *current = map - kProgressFirstCampaignMap;
}

} // namespace

uint8_t* image_profile(uint8_t* image, uint32_t profile)
{
    return image + kRetailImageProfiles + kCampaignProfileSize * profile;
}

uint8_t* image_campaign_state(uint8_t* image, uint32_t profile)
{
    return image + kRetailImageCampaignStates + kCampaignStateSize * profile;
}

uint8_t* image_battle_record(uint8_t* image, uint32_t record)
{
    return image + kRetailImageBattleRecords + kRetailBattleRecordSize * (record - 1);
}

bool image_has_battle(const uint8_t* image, uint32_t record)
{
    return (byte_cursor::load_u32le(image + kRetailImageBattleMask) >> record & 1u) != 0;
}

void image_drop_battle(uint8_t* image, uint32_t record)
{
    byte_cursor::store_u32le(
        image + kRetailImageBattleMask, byte_cursor::load_u32le(image + kRetailImageBattleMask) & ~(1u << record));
}

void image_take_game(uint8_t* image)
{
    std::memcpy(image + kRetailImageFlagBlock, save_records_state.gGameFlagsMid, kGameFlagsMidSize);
    std::memcpy(image + kRetailImagePlayRecords, save_records_state.gPlayRecords, kPlayRecordsSize);
}

bool native_import_parse(const uint8_t* bytes, size_t length, uint8_t* image)
{
    if (!native_import_refusal(bytes, length).empty())
        return false;
    std::memcpy(image, bytes + kNativeImportMarkerSize, kRetailProgressImageSize);
    return true;
}

int read_native_seed(uint8_t* image)
{
    std::vector<uint8_t> bytes;
    std::string name;
    std::string refusal;
    import_damage_state.refused_name.clear();
    // A damaged import file (and the ".bak" beside it) is kept aside before anything replaces it (an import of a
    // save in native mode).
    const SaveCheck read = read_checked_save(
        import_native_path(), kNativeImportFileSize, native_import_refusal, &bytes, &name, &refusal);
    if (read == SaveCheck::Refused) {
        import_damage_state.refused_name = name;
        import_damage_state.refused_reason = refusal;
    }
    if (read != SaveCheck::Accepted)
        return 0;
    std::memcpy(image, bytes.data() + kNativeImportMarkerSize, kRetailProgressImageSize);
    return 1;
}

// Fixed: an import in native mode replaced the native import file unread, so a damaged one (or a damaged ".bak" in
// place of a missing one) was lost without a word. It is read first: a damaged file is named as damaged, so that
// the replacement keeps it aside and says so, as every other damaged save is; so is the ".bak" file beside a
// damaged one, which the replacement removed unread though it may be the last good copy.
namespace {
void import_note_native_damage()
{
    std::vector<uint8_t> bytes;
    (void)read_checked_save(import_native_path(), kNativeImportFileSize, native_import_refusal, &bytes);
}

// Fixed: an import in retail mode or the default mode replaced the retail save unread, so a damaged one was saved
// over and a whole ".bak" beside it (the copy from before its last save) was removed unnamed, as was a link at the
// ".bak" name that leads nowhere. It is read first, as the native import reads its file: a damaged retail save and
// the ".bak" beside it are kept aside and said before the replacement; one that cannot be read (a link that leads
// nowhere at the ".bak" name beside a damaged or missing save included) is kept as it is and the import refused.
// The reader looks at the first kRetailReadSize bytes of a file alone; one more is read, so that a blank save memory
// (which holds nothing to keep, and is replaced unsaid) is told from a longer file that begins like one.
void import_note_retail_damage()
{
    std::vector<uint8_t> bytes;
    (void)read_checked_save(import_retail_path(), kRetailReadSize, retail_save_damage, &bytes);
}

// True when the user's file at `path` is the file at `other` (the same file, by its stamp, device and file number;
// a system that gives no file numbers compares the length and the last writing alone).
bool import_same_file(const char* path, const std::string& other)
{
    platform::FileStamp user;
    platform::FileStamp there;
    return platform::file_stamp(path, &user) && platform::file_stamp(other, &there) && user == there;
}

// Fixed: an import of the retail save's own ".bak" file (the copy that a refused start names) removed it once the
// copy was in place (or, where a rename cannot replace the old file, before the copy failed), and with the mode unset
// said "Original save was not modified.".
// Fixed: an import of the retail save's own ".tmp" file (a save's new file, which a stop before its rename left) was
// cleared by the new file made there, so a write that then failed or was stopped lost it.
// The user's file is only read: it is kept aside as ".kept" before the replacement would remove it or write there,
// said, and the install's text says where it is. The name of the user's file when it is one of those, else "".
std::string import_keep_users_file(const char* path)
{
    for (const char* own : { ".bak", ".tmp" }) {
        const std::string name = import_retail_path() + own;
        if (import_same_file(path, name)) {
            save_file_keep_aside(name, "it is the save being imported");
            return name;
        }
    }
    return std::string();
}

// The install's text: `text`, then where the user's file went when it was the retail save's ".bak" or ".tmp" file
// (`users_file`) and was kept aside (with its whole name where that fits the text, else by what was added to its
// name), or else `unmoved`.
std::string import_said(
    const std::string& users_file, const char* path, const std::string& text, const char* unmoved = "")
{
    const std::string aside = users_file.empty() ? std::string() : save_kept_aside_as(users_file);
    if (aside.empty() || platform::file_exists(path))
        return text + unmoved;
    std::string said = text + " Original save was not modified; it is now " + aside + ".";
    if (said.size() < kRetailMessageSize)
        return said;
    return text + " Original save was not modified; \"" + aside.substr(users_file.size()) + "\" was added to its name.";
}
} // namespace

int write_native_import(const uint8_t* image)
{
    const std::string path = import_native_path();
    return replace_save_file(path.c_str(), [image](std::FILE* file) {
        return std::fwrite(kNativeImportMarker, 1, kNativeImportMarkerSize, file) == kNativeImportMarkerSize
            && std::fwrite(image, 1, kRetailProgressImageSize, file) == kRetailProgressImageSize;
    });
}

RetailImagePtr open_global_progress(bool* existed)
{
    const std::string path = import_native_path();
    const bool present = save_file_present(path);
    if (existed != nullptr)
        *existed = present;
    RetailImagePtr image = import_new_image();
    if (!image)
        return nullptr;
    if (!present) {
        import_fresh_native(image.get());
        return image;
    }
    if (read_native_seed(image.get()) != 0)
        return image;
    // Fixed: a damaged import file failed every game-wide save of the run with no more than a line in the log; it
    // is still kept as it is (and treated as none), and standard error names it and why once.
    // Fixed: the line said "in this run", though each start refuses it again and a save after it is moved away
    // goes through at once; it says what ends it.
    if (!import_damage_state.refused_name.empty() && !import_damage_state.block_said) {
        import_damage_state.block_said = true;
        port_report_whole("Game-wide progress is not saved while %s is damaged (%s): it is kept as it is. Move it "
                          "away to save game-wide progress again.",
            import_damage_state.refused_name.c_str(), import_damage_state.refused_reason.c_str());
    }
    return nullptr;
}

RetailImagePtr open_global_image(bool* existed)
{
    return port_save_mode() == SaveMode::Retail ? open_retail_image(existed) : open_global_progress(existed);
}

int write_global_image(const uint8_t* image)
{
    return port_save_mode() == SaveMode::Retail ? write_retail_image(image) : write_native_import(image);
}

void retail_progress_apply(const uint8_t* image, uint32_t profile)
{
    if (profile > 2)
        return;
    progress_image_state.imported_design_mask
        = byte_cursor::load_u32le(image + kRetailImageDesignMask) & (kImportDesignMaskLimit - 1);
    std::memcpy(progress_image_state.imported_design_maps, image + kRetailImageDesignRecords,
        sizeof(progress_image_state.imported_design_maps));
    std::memcpy(save_records_state.gPlayRecords, image + kRetailImagePlayRecords, kPlayRecordsSize);
    if (save_records_state.gPlayRecords[kPlayRecordsCutscenes] > kImportCutscenesMax)
        save_records_state.gPlayRecords[kPlayRecordsCutscenes] = 1;
    if (save_records_state.gPlayRecords[kPlayRecordsBattleMusic] > kImportMusicMax)
        save_records_state.gPlayRecords[kPlayRecordsBattleMusic] = 1;
    std::memcpy(save_records_state.gGameFlagsMid, image + kRetailImageFlagBlock, kGameFlagsMidSize);
    const uint8_t* record = image + kRetailImageProfiles + kCampaignProfileSize * profile;
    std::memcpy(save_records_state.data_02290118, record, kCampaignProfileSize);
    std::memcpy(save_records_state.gGameFlagsHigh, record + kCampaignProfileFlags, kGameFlagsHighSize);
    std::memcpy(save_records_state.data_02290118,
        save_records_state.gPlayRecords + kPlayRecordsSummaries + kPlayRecordsSummarySize * profile,
        kPlayRecordsSummarySize);

    const uint8_t* state = image + kRetailImageCampaignStates + kCampaignStateSize * profile;
    CampaignImported imported {};
    uint32_t highest = 0;
    for (uint32_t mission = 0; mission < kImportMissions; ++mission)
        if ((state[kCampaignStateMissions + mission] & 1u) != 0) {
            imported.done_mask |= 1u << mission;
            if (mission <= kImportLastStory)
                highest = mission + 1;
        }
    uint32_t start = state[1];
    if (start >= kImportMissions)
        start = 0;
    else if (start >= kImportFirstLab)
        start = port_campaign_story_after_lab(start);
    imported.mission = std::max(start, highest);
    if (port_save_mode() == SaveMode::Retail)
        imported.started = save_records_state.data_02290118[kProfileStarted] != 0 ? 1 : 0;
    for (uint32_t lab = 0; lab < 3; ++lab)
        if (port_progress_flag_test(kFlagsLabOpen[lab]) != 0)
            imported.labs |= 1u << lab;
    const uint32_t present = import_entries_present(save_records_state.data_02290118);
    for (uint32_t at = 0; at < present; ++at) {
        const uint32_t mission
            = byte_cursor::load_u32le(save_records_state.data_02290118 + kProfileEntries + 4 * at) & 0xFFu;
        if (mission < kImportMissions)
            imported.done_mask |= 1u << mission;
    }
    while (imported.mission <= kImportLastStory && (imported.done_mask >> imported.mission & 1u) != 0)
        ++imported.mission;
    port_campaign_imported_set(imported);
}

int port_retail_progress_load(uint32_t profile)
{
    import_reset_state();
    if (profile > 2) {
        std::snprintf(port_retail_save_message_buffer(), kRetailMessageSize, "%s", kImportProfileRefused);
        return 0;
    }
    RetailImagePtr image = import_new_image();
    if (!image)
        return 0;
    const SaveMode mode = port_save_mode();
    const bool read = mode == SaveMode::Native
        ? read_native_seed(image.get()) != 0
        : retail_save_read_own(image.get(), port_retail_save_message_buffer(), kRetailMessageSize, nullptr) != 0;
    int result = 0;
    if (read) {
        retail_progress_apply(image.get(), profile);
        result = 1;
    } else if (mode != SaveMode::Retail && platform::env_get(kSaveRetailVariable).value_or("").empty()
        && read_native_seed(image.get()) != 0) {
        retail_progress_apply(image.get(), profile);
        result = 1;
    } else {
        play_records_default_set_choices(save_records_state.gPlayRecords);
    }
    port_campaign_set_active_profile(profile);
    load_versus_skills();
    return result;
}

int write_retail_profile(const CampaignProgress& progress, const uint32_t* entry)
{
    RetailImagePtr opened = open_retail_image();
    if (!opened)
        return 0;
    uint8_t* image = opened.get();
    image_take_game(image);
    const uint32_t profile = port_campaign_active_profile();
    uint8_t* record = image_profile(image, profile);
    uint8_t* play = image + kRetailImagePlayRecords;
    std::memcpy(record, save_records_state.data_02290118, kCampaignProfileSize);
    record[0] = static_cast<uint8_t>(profile);
    if (record[kProfileStarted] == 0)
        record[kProfileStarted] = 1;
    record[kProfileSuspended] = 0;
    byte_cursor::store_u16le(record + kProfileSuspendedDay, 0);
    byte_cursor::store_u32le(record + kProfileSuspendedMap, 0);
    std::memcpy(record + kCampaignProfileFlags, save_records_state.gGameFlagsHigh, kGameFlagsHighSize);
    play[kPlayRecordsActiveProfile] = static_cast<uint8_t>(profile);

    const CampaignImported& imported = port_campaign_imported();
    const uint32_t cleared = (progress.flags & ((1u << kImportMissions) - 1)) | imported.done_mask;
    uint8_t* state = image_campaign_state(image, profile);
    for (uint32_t mission = 0; mission < kImportMissions; ++mission)
        if ((cleared >> mission & 1u) != 0)
            state[kCampaignStateMissions + mission] |= 1u;
    uint32_t current = imported.mission;
    while (current <= kImportLastStory && (cleared >> current & 1u) != 0)
        ++current;
    uint32_t last = state[0];
    const uint32_t battle = 2 + profile;
    if (entry != nullptr) {
        last = *entry & 0xFFu;
        if (image_has_battle(image, battle)
            && byte_cursor::load_u16le(image_battle_record(image, battle) + kBattleRecordMap)
                == last + kProgressFirstCampaignMap) {
            image_drop_battle(image, battle);
            play[kPlayRecordsProfileSuspended + profile] = 0;
        }
    }
    if (current > kImportLastStory) {
        record[kProfileEntryCount] = kProfileFinished;
        current = kImportLastStory;
    } else {
        const uint32_t labs = progress.labs | imported.labs;
        for (uint32_t lab = 0; lab < 3; ++lab) {
            const uint32_t labMission = kImportFirstLab + lab;
            if ((labs >> lab & 1u) != 0 && current == port_campaign_story_after_lab(labMission)
                && (cleared >> labMission & 1u) == 0)
                current = labMission;
        }
    }
    if (entry != nullptr) {
        import_store_entry(record, *entry);
        if ((*entry & 0xFFu) == kImportLastStory)
            import_raise_best_average(record, play);
    }
    if (record[kProfileEntryCount] != kProfileFinished)
        record[kProfileEntryCount] = static_cast<uint8_t>(1 + import_entries_present(record));
    import_profile_battle(image, profile, &last, &current);
    state[0] = static_cast<uint8_t>(last);
    state[1] = static_cast<uint8_t>(current);
    std::memcpy(play + kPlayRecordsSummaries + kPlayRecordsSummarySize * profile, record, kPlayRecordsSummarySize);

    uint32_t total = 0;
    for (uint32_t co = 1; co < kCampaignCoCount; ++co) {
        uint8_t* word = play + kPlayRecordsCoRecords + kPlayRecordsCoRecordSize * co;
        const uint32_t value = byte_cursor::load_u32le(word);
        const uint32_t experience = std::max(value & kImportExperienceBits, progress.co_experience[co]);
        byte_cursor::store_u32le(word, (value & ~kImportExperienceBits) | (experience & kImportExperienceBits));
        total += (experience & kImportExperienceBits) / kImportExperiencePerRank;
    }
    byte_cursor::store_u32le(play + kPlayRecordsRankTotal, total);
    if (total != 0) {
        image[kRetailImageFlagBlock + GameFlag_MidByte(kFlagSkillsUnlocked)] |= GameFlag_MidBit(kFlagSkillsUnlocked);
    }
    if (write_retail_image(image) == 0)
        return 0;
    std::memcpy(save_records_state.gPlayRecords + kPlayRecordsProfileSuspended, play + kPlayRecordsProfileSuspended, 3);
    std::memcpy(save_records_state.gPlayRecords + kPlayRecordsBestAverages, play + kPlayRecordsBestAverages, 4);
    if (entry != nullptr)
        std::memcpy(save_records_state.data_02290118 + kProfileEntries, record + kProfileEntries, 4 * kImportMissions);
    return 1;
}

uint32_t port_retail_campaign_mission()
{
    return port_campaign_imported().mission;
}

uint32_t port_retail_campaign_done_mask()
{
    return port_campaign_imported().done_mask;
}

const uint8_t* port_retail_design_map(uint32_t slot)
{
    return slot < kImportDesignSlots && (progress_image_state.imported_design_mask >> slot & 1u) != 0
        ? progress_image_state.imported_design_maps[slot]
        : nullptr;
}

int port_retail_design_save(uint32_t slot, const uint8_t* record)
{
    if (slot >= kImportDesignSlots || record == nullptr || port_retail_design_record_valid(record) == 0)
        return 0;
    RetailImagePtr image = open_retail_image();
    if (!image)
        return 0;
    std::memcpy(
        image.get() + kRetailImageDesignRecords + kRetailDesignRecordSize * slot, record, kRetailDesignRecordSize);
    byte_cursor::store_u32le(image.get() + kRetailImageDesignMask,
        byte_cursor::load_u32le(image.get() + kRetailImageDesignMask) | 1u << slot);
    if (write_retail_image(image.get()) == 0)
        return 0;
    std::memcpy(progress_image_state.imported_design_maps[slot], record, kRetailDesignRecordSize);
    progress_image_state.imported_design_mask |= 1u << slot;
    return 1;
}

int port_retail_save_install(const char* path, uint32_t profile)
{
    char* message = port_retail_save_message_buffer();
    if (profile > 2) {
        std::snprintf(message, kRetailMessageSize, "%s", kImportProfileRefused);
        return 0;
    }
    RetailImagePtr image = import_new_image();
    if (!image) {
        std::snprintf(message, kRetailMessageSize, "Not enough memory for retail save.");
        return 0;
    }
    // The user's file is read once: the copy below is of the bytes that were checked.
    std::vector<uint8_t> bytes;
    if (port_retail_save_load(path, &bytes, message, kRetailMessageSize) == 0
        || retail_save_decode_named(path, bytes.data(), bytes.size(), image.get(), message, kRetailMessageSize) == 0)
        return 0;
    const SaveMode mode = port_save_mode();
    std::string users_file;
    if (mode == SaveMode::Native) {
        import_note_native_damage();
    } else {
        import_note_retail_damage();
        users_file = import_keep_users_file(path);
    }
    if (mode != SaveMode::Default) {
        const int written
            = mode == SaveMode::Retail ? write_retail_image(image.get()) : write_native_import(image.get());
        const char* text = written != 0 ? "Retail progress and maps imported." : "Could not write the imported save.";
        std::snprintf(message, kRetailMessageSize, "%s", import_said(users_file, path, text).c_str());
        if (written == 0)
            return 0;
        retail_progress_apply(image.get(), profile);
        return 1;
    }
    // The default mode keeps the user's save itself, unchanged, as the retail save. It replaces the previous copy
    // as every save file is replaced, so that a failure leaves the previous copy whole under its name.
    // Fixed: a file of any length whose first bytes were a valid save was copied whole (a file of 300 MB became
    // the retail save). The reader looks at the first kRetailReadSize bytes alone and reads a file of that length
    // as it reads any longer one, so those are all that is kept of a longer file; a shorter one is copied whole.
    const std::string target = import_retail_path();
    if (write_campaign_file(target.c_str(), bytes.data(), bytes.size()) == 0) {
        std::snprintf(message, kRetailMessageSize, "%s",
            import_said(users_file, path, "Could not save imported retail copy.").c_str());
        return 0;
    }
    retail_progress_apply(image.get(), profile);
    char imported[kRetailMessageSize] = "";
    std::snprintf(imported, sizeof(imported),
        "Retail progress imported. Profile %u has %u Normal Campaign mission clears.",
        static_cast<unsigned>(profile + 1), static_cast<unsigned>(std::popcount(port_campaign_imported().done_mask)));
    std::snprintf(message, kRetailMessageSize, "%s",
        import_said(users_file, path, imported, " Original save was not modified.").c_str());
    return 1;
}

void port_progress_image_reset()
{
    import_damage_state = ImportDamageState {};
    progress_image_state = ProgressImageState {};
}
KEST_MODULE_RESET(Subsystem, port_progress_image_reset)
