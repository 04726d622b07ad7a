/*
 * Keeps the campaign progress of one open profile in a single module state and moves it between
 * that state, the live game records and flags, and storage. Opening a profile blanks the state,
 * parses the text file and then the skills file, and merges what they hold into the live records.
 * Queries combine the profile's own bits with the imported handheld ones. Changes are built on a
 * copy of the progress, sent through one save routine that chooses between the retail save and the
 * text file, and copied into the state once that succeeds. A profile must be opened before changes
 * are recorded, because opening sets the file name that the saves use.
 */
#include "game/saves/campaign_progress.h"

#include "game/rules/map_load.h"
#include "game/saves/progress_image.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Bits of CampaignProgress::flags.
constexpr uint32_t kProgressMissionBits = 0x0FFFFFFFu;
constexpr uint32_t kProgressStartedBit = 1u << 28;
constexpr uint32_t kProgressCreditsBit = 1u << 29;
// A file with either of these two top bits set is refused by the parser.
constexpr uint32_t kProgressReservedBits = 3u << 30;
// Best points must fit 16 bits; the header pattern reads up to five digits, so 65536 to 99999 have
// to be refused by this limit.
constexpr uint32_t kProgressBestMax = 65535;
constexpr uint32_t kProgressLabsMax = 7;
// Counters are narrowed to one byte after parsing, so a larger number must be refused before that.
constexpr uint32_t kProgressCounterMax = 255;
constexpr uint32_t kCoExperienceMax = 100000;
// The longest line the reader takes (its line buffer, with room for the terminator).
constexpr size_t kProgressLineMax = kCampaignFileLimit - 1;
// A profile's file name of this many characters or more keeps the progress in memory only.
constexpr size_t kProgressPathLimit = 1024;
// The slot page skips a name longer than this.
constexpr size_t kProgressStatePathMax = 1095;

// Play-record offsets of the campaign-clear counters (play counters 3 and 4).
constexpr uint32_t kPlayNormalClears = 904;
constexpr uint32_t kPlayHardClears = 908;
// The profile record's u16 that stops the campaign-clear count while non-zero.
constexpr uint32_t kProfileClearHold = 8;
constexpr uint32_t kSkillsUnlockExperience = 1000;
// The low 19 bits of a CO record's first word hold the experience. They reach 524287, so the
// file's maximum of 100000 fits; the upper 13 bits belong to something else and must survive a
// write.
constexpr uint32_t kExperienceBits = 0x7FFFFu;
// A mission entry's days and score fields.
constexpr uint32_t kEntryFieldMax = 4095;
// The Hard Campaign's price in points.
constexpr uint32_t kHardCampaignPrice = 1000;

// The skills file's marker: the text and its terminating zero.
constexpr char kSkillsMarker[] = "KEST-FORCE-RANK-1";
constexpr size_t kSkillsMarkerSize = sizeof(kSkillsMarker);
// The text has 17 characters and its zero makes 18; with 28 sets of 4 bytes that gives 18 + 112 =
// 130. Changing the marker's length or the CO count stops the build here.
static_assert(kSkillsMarkerSize + 4 * kCampaignCoCount == kCampaignSkillsFileSize);

// The lab table (campaign_labs): per lab mission 25..27 the story mission after which it opens, its unlock flag and
// its cleared flag.
struct CampaignLab {
    uint32_t after;
    GameFlag unlock_flag;
    GameFlag cleared_flag;
};
// Lab bits are numbered from this mission: bit 0 of a labs mask is mission 25 and bit 2 is mission
// 27.
constexpr uint32_t kFirstLab = 25;
constexpr CampaignLab kCampaignLabs[3] = { { 9, kFlagLab25Open, kFlagLab25Cleared },
    { 11, kFlagLab26Open, kFlagLab26Cleared }, { 13, kFlagLab27Open, kFlagLab27Cleared } };

// The defaults stand for no progress, except that a skill override of 0 counts as a real set; that
// is why the reset and the opening of a profile fill the overrides with kCampaignNoOverride.
struct CampaignProgressState {
    // The open profile's progress.
    CampaignProgress native_campaign {};
    // The open profile (0..2).
    uint32_t active_profile = 0;
    // The open profile's progress file name ("" = progress in memory only).
    std::string campaign_path;
    // The campaign skill sets of the skills file, per CO (kCampaignNoOverride = none; all 0 until the first reset).
    uint32_t native_skill_overrides[kCampaignCoCount] {};
    // The handheld progress imported for the open profile.
    CampaignImported campaign_imported {};
};
CampaignProgressState campaign_progress_state;

// One line of `bytes` from `at`, its line feed included; false when none is left or it is longer than the reader's
// line buffer (which would split it).
bool progress_line(const uint8_t* bytes, size_t length, size_t* at, std::string* line)
{
    // Running out of bytes is a failure, so a file that lacks a line its version requires is
    // refused.
    if (*at >= length)
        return false;
    const uint8_t* start = bytes + *at;
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(start, '\n', length - *at));
    // A last line without a line feed is still handed out; the header check and progress_values
    // then refuse it, because both demand the line feed.
    const size_t size = end != nullptr ? static_cast<size_t>(end - start) + 1 : length - *at;
    if (size > kProgressLineMax)
        return false;
    line->assign(reinterpret_cast<const char*>(start), size);
    *at += size;
    return true;
}

// 27 decimals (CO 1..27) separated by single spaces and ended by a line feed, each at most `max`.
bool progress_values(const std::string& line, uint32_t max, uint32_t* values)
{
    size_t at = 0;
    for (uint32_t co = 1; co < kCampaignCoCount; ++co) {
        // At least one digit is required, which refuses empty fields, signs and doubled spaces.
        if (at >= line.size() || line[at] < '0' || line[at] > '9')
            return false;
        uint64_t value = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
            value = value * 10 + static_cast<uint32_t>(line[at] - '0');
            // Checking after each digit keeps the 64-bit value from overflowing on a long run of
            // digits. With a maximum of 255, "256" passes at 25 and is refused at 256.
            if (value > max)
                return false;
            ++at;
        }
        values[co] = static_cast<uint32_t>(value);
        // CO 1 to 26 must be followed by a space and CO 27 by the line feed, so a row with too few
        // or too many values fails here.
        const char separator = co + 1 < kCampaignCoCount ? ' ' : '\n';
        if (at >= line.size() || line[at] != separator)
            return false;
        ++at;
    }
    return at == line.size();
}

// The first line against the four versions' patterns, in the reader's order: the version, or 0.
uint32_t progress_header(const std::string& line, CampaignProgress* progress)
{
    unsigned flags = 0;
    unsigned checkpoint = 0;
    unsigned best = 0;
    unsigned labs = 0;
    char end = 0;
    const char* text = line.c_str();
    // The %c takes the character right after the number and counts as a conversion, so the result
    // 2 together with the line feed proves that nothing else follows. A line ending in carriage
    // return and line feed is refused, since the carriage return lands in end.
    if (std::sscanf(text, "KEST-CAMPAIGN-1 %8x%c", &flags, &end) == 2 && end == '\n') {
        progress->flags = flags;
        return 1;
    }
    // A pattern whose version digit does not match stops before its first conversion, so a failed
    // attempt leaves no stray numbers for the next one. Versions 3 and 4 have the same header
    // fields; version 4 differs by its extra line of counters.
    uint32_t version = 0;
    if (std::sscanf(text, "KEST-CAMPAIGN-4 %8x %8x %5u %2x%c", &flags, &checkpoint, &best, &labs, &end) == 5)
        version = 4;
    else if (std::sscanf(text, "KEST-CAMPAIGN-3 %8x %8x %5u %2x%c", &flags, &checkpoint, &best, &labs, &end) == 5)
        version = 3;
    else if (std::sscanf(text, "KEST-CAMPAIGN-2 %8x %8x %5u%c", &flags, &checkpoint, &best, &end) == 4)
        version = 2;
    // Best points belong to a checkpoint stamp, so points without a stamp are refused. For version
    // 2 labs is still 0 here and passes.
    if (version == 0 || end != '\n' || best > kProgressBestMax || (best != 0 && checkpoint == 0)
        || labs > kProgressLabsMax)
        return 0;
    progress->flags = flags;
    progress->checkpoint = checkpoint;
    progress->best = best;
    progress->labs = labs;
    return version;
}

// The offset is not checked; callers pass fixed record offsets or ones built from a CO below
// kCampaignCoCount.
uint32_t progress_record_read(uint32_t offset)
{
    return byte_cursor::load_u32le(save_records_state.gPlayRecords + offset);
}

void progress_record_write(uint32_t offset, uint32_t value)
{
    // Stored low byte first to match load_u32le, whatever the byte order of the machine.
    for (uint32_t at = 0; at < 4; ++at)
        save_records_state.gPlayRecords[offset + at] = static_cast<uint8_t>(value >> (8 * at));
}

GameFlag progress_clear_flag()
{
    // This flag and the counter from progress_clear_counter are chosen by the same byte of the
    // profile record, so a clear is booked as normal or hard in both places alike.
    return save_records_state.data_02290118[kCampaignProfileHardByte] != 0 ? kFlagHardCampaignCleared
                                                                           : kFlagNormalCampaignCleared;
}

uint32_t progress_clear_counter()
{
    return save_records_state.data_02290118[kCampaignProfileHardByte] != 0 ? kPlayHardClears : kPlayNormalClears;
}

uint32_t progress_experience(uint32_t co)
{
    return progress_record_read(kPlayRecordsCoRecords + kPlayRecordsCoRecordSize * co) & kExperienceBits;
}

void progress_set_experience(uint32_t co, uint32_t value)
{
    const uint32_t at = kPlayRecordsCoRecords + kPlayRecordsCoRecordSize * co;
    // Read, mask and merge: the 13 bits above the experience are put back as they were.
    progress_record_write(at, (progress_record_read(at) & ~kExperienceBits) | (value & kExperienceBits));
}

// The rank total of the play records: the sum of the ranks of CO 1..27.
void progress_update_rank_total()
{
    uint32_t total = 0;
    for (uint32_t co = 1; co < kCampaignCoCount; ++co)
        total += static_cast<uint32_t>(ExperienceToRank(static_cast<int32_t>(progress_experience(co))));
    progress_record_write(kPlayRecordsRankTotal, total);
}

// Parses a progress file that was read under `name`. Fixed: a file refused as damaged (a missing last line feed
// among them) was taken for none and the next change of the profile wrote over it; it is named as damaged, so that
// the save keeps it aside first.
bool progress_parse_read(const std::string& name, const std::vector<uint8_t>& bytes, CampaignProgress* progress)
{
    if (campaign_progress_parse(bytes.data(), bytes.size(), progress))
        return true;
    save_file_damaged(name, "its lines do not follow the KEST-CAMPAIGN format");
    return false;
}

// Reads the file `path` or (`backup`) its ".bak" file, as every save and every ".bak" file is read; the name whose
// bytes are in `bytes`, or "" when none were read.
std::string campaign_read(const std::string& path, bool backup, size_t limit, std::vector<uint8_t>* bytes)
{
    // Returning the name that was really read lets a caller report damage against the right file,
    // the main one or its backup.
    if (backup ? read_backup_file_only(path, limit, bytes) : read_save_file_only(path, limit, bytes))
        return backup ? path + ".bak" : path;
    return std::string();
}

// Reads and parses one file (the name, then its ".bak"); false when neither is accepted.
bool progress_read_file(const std::string& path, CampaignProgress* progress)
{
    std::vector<uint8_t> bytes;
    // The backup is tried when the main file is missing and also when it is refused. A refused
    // file leaves the output untouched, so nothing of it mixes with the backup's values.
    for (const bool backup : { false, true }) {
        const std::string name = campaign_read(path, backup, kCampaignFileLimit, &bytes);
        if (!name.empty() && progress_parse_read(name, bytes, progress))
            return true;
    }
    return false;
}

bool skills_read_file(const std::string& path, uint32_t* sets)
{
    std::vector<uint8_t> bytes;
    for (const bool backup : { false, true }) {
        const std::string name = campaign_read(path, backup, kCampaignSkillsFileSize, &bytes);
        if (name.empty())
            continue;
        // The parser refuses for two reasons, a wrong size or a wrong marker; the size test below
        // therefore tells which message applies.
        if (campaign_skills_parse(bytes.data(), bytes.size(), sets))
            return true;
        // Fixed: kept aside before it is saved over, as a damaged progress file is.
        save_file_damaged(name,
            bytes.size() == kCampaignSkillsFileSize ? std::string("its marker is not ") + kSkillsMarker
                                                    : save_size_reason(bytes.size(), kCampaignSkillsFileSize));
    }
    return false;
}

// Writes a changed progress: into the retail save in retail mode (with the mission entry of a finished battle, or
// none), else the progress file, or plain success when the profile has no file.
bool progress_save(const CampaignProgress& progress, const uint32_t* entry = nullptr)
{
    // The retail save comes first because a profile has no progress file in that mode, and the
    // empty-path test below would otherwise report success without writing.
    if (port_save_mode() == SaveMode::Retail)
        return write_retail_profile(progress, entry) != 0;
    if (campaign_progress_state.campaign_path.empty())
        return true;
    std::string text;
    // The counters are taken from the live profile record, not from progress.co_counters, which
    // keeps what was last loaded.
    if (!campaign_progress_format(progress, save_records_state.data_02290118 + kCampaignProfileCounters, &text))
        return false;
    return write_campaign_file(campaign_progress_state.campaign_path.c_str(),
               reinterpret_cast<const uint8_t*>(text.data()), text.size())
        != 0;
}

// The file name of a profile's progress.
std::string progress_file_name(uint32_t profile)
{
    // File suffixes count from 1, so profile 0 uses the name ending in ".1".
    return port_save_path(kSaveCampaignVariable, kSaveCampaignDefault) + "." + std::to_string(profile + 1);
}

// The slot page's answer from the retail save (retail mode) or the native import file (native mode): 0 when the
// image gives the profile no progress.
int progress_image_profile_state(uint32_t profile)
{
    const SaveMode mode = port_save_mode();
    if (mode == SaveMode::Default)
        return 0;
    RetailImagePtr image(new (std::nothrow) uint8_t[kRetailProgressImageSize]);
    if (!image)
        return 0;
    // Retail mode looks into the player's own retail save, the other remaining mode into the
    // import file; in both cases a failed read counts as no progress.
    const bool read = mode == SaveMode::Retail ? retail_save_read_own(image.get(), nullptr, 0, nullptr) != 0
                                               : read_native_seed(image.get()) != 0;
    if (!read)
        return 0;
    const uint8_t* summary
        = image.get() + kRetailImagePlayRecords + kPlayRecordsSummaries + kPlayRecordsSummarySize * profile;
    const uint8_t* state = image_campaign_state(image.get(), profile);
    // One sign of progress is enough: the started byte, the second state byte, a battle stored in
    // slot 2 plus the profile number, or the low bit of a mission entry. Profile 1 therefore looks
    // at battle slot 3.
    bool progress = summary[kProfileStarted] != 0 || state[1] != 0 || image_has_battle(image.get(), 2 + profile);
    for (uint32_t mission = 0; mission < kCampaignMissionCount; ++mission)
        progress = progress || (state[kCampaignStateMissions + mission] & 1u) != 0;
    if (!progress)
        return 0;
    // The hard byte matters only once progress is proven, so an empty profile with that byte set
    // still answers 0.
    return summary[kCampaignProfileHardByte] != 0 ? 2 : 1;
}

// Fixed: a mission number of 32 or more (the pending lab of any number a caller passes asks about the one before
// it) shifted the 32-bit masks past their width and answered for some other mission; no such mission is cleared.
bool mission_cleared(uint32_t mission)
{
    if (mission >= 32)
        return false;
    // A mission counts as cleared when either source has its bit, so imported clears need not be
    // copied into the profile's own flags.
    return ((campaign_progress_state.native_campaign.flags | campaign_progress_state.campaign_imported.done_mask)
                   >> mission
               & 1u)
        != 0;
}

// Stores one flag bit through a save; reports a failure on standard error.
void progress_store_bit(uint32_t bit)
{
    // Outside retail mode a profile without a file is left as it is; the bit is not set in memory
    // either.
    if (port_save_mode() != SaveMode::Retail && campaign_progress_state.campaign_path.empty())
        return;
    // A bit that is already stored causes no second write, so callers may repeat the call freely.
    if ((campaign_progress_state.native_campaign.flags & bit) != 0)
        return;
    // The bit is set on a copy, so a failed save leaves the open progress unchanged.
    CampaignProgress changed = campaign_progress_state.native_campaign;
    changed.flags |= bit;
    if (!progress_save(changed)) {
        std::fprintf(
            stderr, "Could not save campaign checkpoint to %s.\n", campaign_progress_state.campaign_path.c_str());
        return;
    }
    campaign_progress_state.native_campaign.flags = changed.flags;
}

} // namespace

bool campaign_progress_parse(const uint8_t* bytes, size_t length, CampaignProgress* out)
{
    // Parsing fills a local value and copies it out at the very end. Fields that an older version
    // lacks stay 0.
    CampaignProgress progress {};
    size_t at = 0;
    std::string line;
    if (!progress_line(bytes, length, &at, &line))
        return false;
    const uint32_t version = progress_header(line, &progress);
    if (version == 0 || (progress.flags & kProgressReservedBits) != 0)
        return false;
    // Version 1 is the header alone, versions 2 and 3 add the experience row, and version 4 adds
    // the counters row as a third line.
    if (version >= 2) {
        uint32_t values[kCampaignCoCount] = {};
        if (!progress_line(bytes, length, &at, &line) || !progress_values(line, kCoExperienceMax, values))
            return false;
        std::copy(std::begin(values), std::end(values), progress.co_experience);
    }
    if (version == 4) {
        uint32_t values[kCampaignCoCount] = {};
        if (!progress_line(bytes, length, &at, &line) || !progress_values(line, kProgressCounterMax, values))
            return false;
        for (uint32_t co = 1; co < kCampaignCoCount; ++co)
            progress.co_counters[co] = static_cast<uint8_t>(values[co]);
        // Tells the opening code that these counters are real; without it, the zeros of an older
        // file would overwrite the live ones.
        progress.has_counters = 1;
    }
    // Bytes after the last expected line refuse the whole file.
    if (at != length)
        return false;
    *out = progress;
    return true;
}

bool campaign_progress_format(const CampaignProgress& progress, const uint8_t* counters, std::string* text)
{
    char line[kCampaignFileLimit];
    int size = std::snprintf(line, sizeof(line), "KEST-CAMPAIGN-4 %08x %08x %u %02x\n",
        static_cast<unsigned>(progress.flags), static_cast<unsigned>(progress.checkpoint),
        static_cast<unsigned>(progress.best), static_cast<unsigned>(progress.labs));
    if (size < 0 || static_cast<size_t>(size) >= sizeof(line))
        return false;
    std::string result(line, static_cast<size_t>(size));
    // Row 0 is the experience and row 1 the counters. Separators follow what progress_values
    // accepts: spaces between values and a line feed after CO 27.
    for (uint32_t row = 0; row < 2; ++row) {
        for (uint32_t co = 1; co < kCampaignCoCount; ++co) {
            const unsigned value = row == 0 ? progress.co_experience[co] : counters[co];
            size = std::snprintf(line, sizeof(line), co + 1 < kCampaignCoCount ? "%u " : "%u\n", value);
            if (size < 0 || static_cast<size_t>(size) >= sizeof(line))
                return false;
            result.append(line, static_cast<size_t>(size));
        }
    }
    // Values within the parser's ranges stay far below the limit: a 43-byte header, 27 * 7 = 189
    // bytes of experience and 27 * 4 = 108 of counters make at most 340.
    if (result.size() > kCampaignFileLimit)
        return false;
    *text = std::move(result);
    return true;
}

bool campaign_skills_parse(const uint8_t* bytes, size_t length, uint32_t* sets)
{
    // The size is compared first, so memcmp and the loads below stay inside the buffer.
    if (length != kCampaignSkillsFileSize || std::memcmp(bytes, kSkillsMarker, kSkillsMarkerSize) != 0)
        return false;
    for (uint32_t co = 0; co < kCampaignCoCount; ++co)
        sets[co] = byte_cursor::load_u32le(bytes + kSkillsMarkerSize + 4 * co);
    return true;
}

void port_campaign_progress_open(uint32_t profile)
{
    // The previous profile's progress, overrides and path go first, so an early return below
    // cannot leave them behind. The imported handheld progress is not touched here.
    campaign_progress_state.native_campaign = CampaignProgress {};
    std::fill(std::begin(campaign_progress_state.native_skill_overrides),
        std::end(campaign_progress_state.native_skill_overrides), kCampaignNoOverride);
    campaign_progress_state.campaign_path.clear();
    // An invalid profile leaves the progress blank and memory-only, and the active profile number
    // stays as it was.
    if (profile > 2)
        return;
    campaign_progress_state.active_profile = profile;
    if (port_save_mode() == SaveMode::Retail)
        return;
    const std::string name = progress_file_name(profile);
    // The path is still empty at this point, which is what later marks the profile as memory-only.
    // Its skills file is not looked for either.
    if (name.size() >= kProgressPathLimit)
        return;
    campaign_progress_state.campaign_path = name;
    CampaignProgress progress {};
    if (progress_read_file(campaign_progress_state.campaign_path, &progress)) {
        campaign_progress_state.native_campaign = progress;
        if (progress.has_counters != 0)
            for (uint32_t co = 1; co < kCampaignCoCount; ++co)
                save_records_state.data_02290118[kCampaignProfileCounters + co] = progress.co_counters[co];
        for (uint32_t co = 1; co < kCampaignCoCount; ++co) {
            // The higher of the live record and the file wins, so opening cannot lower a CO's
            // experience. A record of 1200 against 900 in the file stays 1200 and also unlocks the
            // skills, being at least 1000.
            const uint32_t experience = std::max(progress_experience(co), progress.co_experience[co]);
            progress_set_experience(co, experience);
            if (experience >= kSkillsUnlockExperience)
                port_progress_flag_set(kFlagSkillsUnlocked);
        }
        // Must follow the loop above, since the total is computed from the merged experience.
        progress_update_rank_total();
        if ((progress.flags & kProgressCreditsBit) != 0)
            port_progress_flag_set(kFlagCreditsSeen);
        if ((progress.flags >> kCampaignLastStoryMission & 1u) != 0)
            port_progress_flag_set(kFlagNormalCampaignCleared);
        // Bit 0 to 2 of labs opens a lab, while bits 25 to 27 of flags mark it cleared; the two
        // are applied independently.
        for (uint32_t lab = 0; lab < 3; ++lab) {
            if ((progress.labs >> lab & 1u) != 0)
                port_progress_flag_set(kCampaignLabs[lab].unlock_flag);
            if ((progress.flags >> (kFirstLab + lab) & 1u) != 0)
                port_progress_flag_set(kCampaignLabs[lab].cleared_flag);
        }
    }
    // The skills file is read even when no progress file was accepted. The array is left unset
    // because it is used only after a successful read.
    uint32_t sets[kCampaignCoCount];
    if (skills_read_file(campaign_progress_state.campaign_path + ".skills", sets)) {
        for (uint32_t co = 1; co < kCampaignCoCount; ++co) {
            // The override is kept as read, so that a later save of one CO writes the others back
            // unchanged.
            campaign_progress_state.native_skill_overrides[co] = sets[co];
            // A low byte of 0xFF, as in kCampaignNoOverride, means there is no set to apply, and
            // the live record keeps its own.
            if ((sets[co] & 0xFFu) == 0xFFu)
                continue;
            for (uint32_t at = 0; at < 4; ++at)
                save_records_state.data_02290118[kCampaignProfileSkills + 4 * co + at]
                    = static_cast<uint8_t>(sets[co] >> (8 * at));
        }
    }
}

uint32_t port_campaign_active_profile()
{
    return campaign_progress_state.active_profile;
}

uint32_t port_campaign_progress_done()
{
    // The mask drops the started and credits bits of the profile's flags: 0x30000003 contributes
    // missions 0 and 1.
    return (campaign_progress_state.native_campaign.flags & kProgressMissionBits)
        | campaign_progress_state.campaign_imported.done_mask;
}

uint32_t port_campaign_progress_mission()
{
    uint32_t mission = campaign_progress_state.campaign_imported.mission;
    // An imported mission past the story, 25 or more, is answered as it is, without looking at the
    // cleared bits.
    if (mission > kCampaignLastStoryMission)
        return mission;
    // Walks on from the imported mission to the first uncleared one: starting at 3 with 3 and 4
    // cleared gives 5. With the story cleared through 24 the answer is 25.
    while (mission <= kCampaignLastStoryMission && mission_cleared(mission))
        ++mission;
    return mission;
}

int port_campaign_progress_exists()
{
    // The whole flags word is tested, so a campaign that was started without a cleared mission
    // already counts.
    return campaign_progress_state.campaign_imported.started != 0
            || campaign_progress_state.campaign_imported.mission != 0
            || campaign_progress_state.campaign_imported.done_mask != 0
            || campaign_progress_state.native_campaign.flags != 0
        ? 1
        : 0;
}

uint32_t port_campaign_progress_checkpoint_best(uint32_t stamp)
{
    // Stamp 0 stands for no checkpoint and must not match the 0 of a fresh progress.
    return stamp != 0 && stamp == campaign_progress_state.native_campaign.checkpoint
        ? campaign_progress_state.native_campaign.best
        : 0;
}

int port_campaign_profile_state(uint32_t profile)
{
    if (profile > 2)
        return 0;
    // The image is asked first because it alone can answer 2 for the hard campaign; the later
    // sources know just 0 and 1.
    if (const int imported = progress_image_profile_state(profile); imported != 0)
        return imported;
    // The open profile may hold progress that is in no file, such as an import, so memory is
    // consulted before the disk.
    if (profile == campaign_progress_state.active_profile && port_campaign_progress_exists() != 0)
        return 1;
    if (port_save_mode() == SaveMode::Retail)
        return 0;
    const std::string name = progress_file_name(profile);
    if (name.size() > kProgressStatePathMax)
        return 0;
    std::vector<uint8_t> bytes;
    for (const bool backup : { false, true }) {
        // A fresh value for each file. A main file that parses but has no flags set does not end
        // the search; the backup is still tried.
        CampaignProgress progress {};
        const std::string file = campaign_read(name, backup, kCampaignFileLimit, &bytes);
        if (!file.empty() && progress_parse_read(file, bytes, &progress) && progress.flags != 0)
            return 1;
    }
    return 0;
}

int port_campaign_lab_unlocked(uint32_t mission)
{
    if (mission < kFirstLab || mission >= kCampaignMissionCount)
        return 0;
    const uint32_t lab = mission - kFirstLab;
    const uint32_t labs = campaign_progress_state.native_campaign.labs | campaign_progress_state.campaign_imported.labs;
    // A cleared lab counts as unlocked even when its labs bit is missing, which covers versions 1
    // and 2 of the file, where no labs are stored.
    return mission_cleared(mission) || (labs >> lab & 1u) != 0 ? 1 : 0;
}

uint32_t port_campaign_lab_after(uint32_t mission)
{
    // Gives the lab that follows a finished story mission, or the mission itself: 11 becomes 26
    // when that lab is open and stays 11 when it is not.
    for (uint32_t lab = 0; lab < 3; ++lab)
        if (mission == kCampaignLabs[lab].after && port_campaign_lab_unlocked(kFirstLab + lab) != 0)
            return kFirstLab + lab;
    return mission;
}

uint32_t port_campaign_story_after_lab(uint32_t mission)
{
    // A lab leads back to the story mission after the one that opened it, so 26 gives 11 + 1 = 12.
    if (mission >= kFirstLab && mission < kCampaignMissionCount)
        return kCampaignLabs[mission - kFirstLab].after + 1;
    return mission;
}

uint32_t port_campaign_pending_lab(uint32_t mission)
{
    if (mission == 0)
        return 0;
    for (uint32_t lab = 0; lab < 3; ++lab) {
        // The lab is offered at the story mission following its opener: mission 10 turns into 25
        // while lab 25 is open and uncleared, and otherwise stays 10.
        if (mission != kCampaignLabs[lab].after + 1)
            continue;
        const uint32_t labMission = kFirstLab + lab;
        return port_campaign_lab_unlocked(labMission) != 0 && !mission_cleared(labMission) ? labMission : mission;
    }
    if (mission <= kFirstLab)
        return mission;
    // Reached for 26 and above, where the mission before it is preferred while uncleared: 27 gives
    // 26 until 26 is cleared.
    return !mission_cleared(mission - 1) ? mission - 1 : mission;
}

int port_campaign_progress_finish(uint32_t mission, int cleared, uint32_t stamp, uint32_t best,
    const uint32_t* experience, uint32_t rank_total, uint32_t days, uint32_t score)
{
    if (mission >= kCampaignMissionCount || experience == nullptr)
        return 0;
    // The changes below go to this copy; the open progress must stay old until the save succeeds,
    // both for a failure and for the first-clear test further down.
    CampaignProgress changed = campaign_progress_state.native_campaign;
    if (cleared != 0) {
        changed.flags |= 1u << mission;
        // A lab's bit is stored when its opening mission is cleared with the unlock flag already
        // set in the game: clearing 11 with lab 26's flag set adds bit 1.
        for (uint32_t lab = 0; lab < 3; ++lab)
            if (mission == kCampaignLabs[lab].after && port_progress_flag_test(kCampaignLabs[lab].unlock_flag) != 0)
                changed.labs |= 1u << lab;
    }
    if (stamp != 0) {
        // Fixed: best is kept within the 16 bits that the file's reader accepts, or the file would be refused.
        best = std::min(best, kProgressBestMax);
        // The same stamp means the same battle finished again, so the higher points stay: 300
        // against a stored 450 keeps 450. A new stamp replaces both values, even with fewer
        // points.
        if (stamp == changed.checkpoint)
            best = std::max(best, changed.best);
        changed.checkpoint = stamp;
        changed.best = best;
    }
    // Fixed: experience is kept within what the file's reader accepts.
    for (uint32_t co = 1; co < kCampaignCoCount; ++co)
        changed.co_experience[co] = std::min(experience[co], kCoExperienceMax);

    const GameFlag clearFlag = progress_clear_flag();
    // Remembered so that a failed save takes back a flag set by this call, but not one that was
    // set earlier.
    const int clearFlagWasSet = port_progress_flag_test(clearFlag);
    const uint32_t counterAt = progress_clear_counter();
    const uint32_t counter = progress_record_read(counterAt);
    if (cleared != 0 && mission == kCampaignLastStoryMission) {
        const bool held = byte_cursor::load_u16le(save_records_state.data_02290118 + kProfileClearHold) != 0;
        // Counts a first clear only. The test reads the open progress, where the new bit is not
        // yet present; after the assignment of changed it would find the mission cleared each
        // time.
        if (!held && !mission_cleared(kCampaignLastStoryMission) && counter < kPlayCounterMax)
            progress_record_write(counterAt, counter + 1);
        port_progress_flag_set(clearFlag);
    }
    // Retail mode records a cleared mission with its days and score (each at most 4,095).
    const uint32_t entry = mission | std::min(days, kEntryFieldMax) << 8 | std::min(score, kEntryFieldMax) << 20;
    // The entry holds the mission in bits 0 to 7, the days from bit 8 and the score from bit 20;
    // the caps keep each within 12 bits. Mission 3 in 12 days with score 250 packs to 0x0FA00C03.
    // Zero days means there is no entry to record.
    const bool withEntry = port_save_mode() == SaveMode::Retail && days != 0 && cleared != 0;
    if (!progress_save(changed, withEntry ? &entry : nullptr)) {
        if (clearFlagWasSet == 0)
            port_progress_flag_clear(clearFlag);
        // Writing the old count back is harmless when it was not raised, so no separate test is
        // needed.
        progress_record_write(counterAt, counter);
        return 0;
    }
    // From here on nothing can fail, and the remaining updates bring the live records in line with
    // the saved progress.
    campaign_progress_state.native_campaign = changed;
    if (rank_total != 0)
        port_progress_flag_set(kFlagSkillsUnlocked);
    for (uint32_t co = 1; co < kCampaignCoCount; ++co)
        progress_set_experience(co, experience[co]);
    progress_record_write(kPlayRecordsRankTotal, rank_total);
    return 1;
}

void port_campaign_progress_clear(uint32_t mission)
{
    if (mission >= kCampaignMissionCount)
        return;
    if (mission == kCampaignLastStoryMission)
        port_progress_flag_set(progress_clear_flag());
    // The range check above keeps the shift within the mission bits, away from the started and
    // credits bits.
    progress_store_bit(1u << mission);
}

void port_campaign_progress_started()
{
    progress_store_bit(kProgressStartedBit);
}

int port_campaign_progress_credits_seen()
{
    // The earlier value decides whether a failed save may clear the flag again.
    const int wasSet = port_progress_flag_test(kFlagCreditsSeen);
    port_progress_flag_set(kFlagCreditsSeen);
    // With nowhere to store it, the game flag alone is set and the call succeeds.
    if (port_save_mode() != SaveMode::Retail && campaign_progress_state.campaign_path.empty())
        return 1;
    CampaignProgress changed = campaign_progress_state.native_campaign;
    changed.flags |= kProgressCreditsBit;
    bool saved = false;
    if (port_save_mode() == SaveMode::Retail) {
        RetailImagePtr image = open_retail_image();
        if (image) {
            // In retail mode one bit of the flag block is changed in the opened image, so the
            // other live flags are not written along with it.
            image[kRetailImageFlagBlock + GameFlag_MidByte(kFlagCreditsSeen)] |= GameFlag_MidBit(kFlagCreditsSeen);
            saved = write_retail_image(image.get()) != 0;
        }
    } else {
        saved = progress_save(changed);
    }
    if (!saved) {
        if (wasSet == 0)
            port_progress_flag_clear(kFlagCreditsSeen);
        return 0;
    }
    campaign_progress_state.native_campaign.flags = changed.flags;
    return 1;
}

int port_campaign_progress_save_skills(uint32_t co, uint32_t set)
{
    if (co < 1 || co >= kCampaignCoCount)
        return 0;
    uint8_t* stored = save_records_state.data_02290118 + kCampaignProfileSkills + 4 * co;
    if (port_save_mode() == SaveMode::Retail) {
        uint8_t old[4];
        std::memcpy(old, stored, sizeof(old));
        // The new set is not among the arguments of write_retail_profile, so it goes into the live
        // record before the call and the old four bytes are put back if the write fails.
        for (uint32_t at = 0; at < 4; ++at)
            stored[at] = static_cast<uint8_t>(set >> (8 * at));
        if (write_retail_profile(campaign_progress_state.native_campaign, nullptr) != 0)
            return 1;
        std::memcpy(stored, old, sizeof(old));
        return 0;
    }
    if (!campaign_progress_state.campaign_path.empty()) {
        uint8_t file[kCampaignSkillsFileSize];
        std::memcpy(file, kSkillsMarker, kSkillsMarkerSize);
        // The file is rewritten whole. The other COs' sets come from the overrides, so saving one
        // CO does not lose the rest.
        for (uint32_t entry = 0; entry < kCampaignCoCount; ++entry) {
            const uint32_t value = entry == co ? set : campaign_progress_state.native_skill_overrides[entry];
            for (uint32_t at = 0; at < 4; ++at)
                file[kSkillsMarkerSize + 4 * entry + at] = static_cast<uint8_t>(value >> (8 * at));
        }
        const std::string name = campaign_progress_state.campaign_path + ".skills";
        // Neither the override nor the live record has changed yet, so a failure needs no undoing.
        if (write_campaign_file(name.c_str(), file, sizeof(file)) == 0)
            return 0;
        campaign_progress_state.native_skill_overrides[co] = set;
    }
    // A memory-only profile comes straight here: its live record takes the set, while the override
    // stays as it was.
    for (uint32_t at = 0; at < 4; ++at)
        stored[at] = static_cast<uint8_t>(set >> (8 * at));
    return 1;
}

int port_campaign_buy_hard()
{
    const uint32_t points = progress_record_read(kPlayRecordsPoints);
    // The points check also keeps the unsigned subtraction below from wrapping round.
    if (Shop_HardCampaign() != 1 || points < kHardCampaignPrice)
        return 0;
    // Opened before anything is charged, so a missing image costs no points.
    RetailImagePtr image = open_retail_image();
    if (!image)
        return 0;
    progress_record_write(kPlayRecordsPoints, points - kHardCampaignPrice);
    port_progress_flag_set(kFlagHardCampaignBought);
    std::memcpy(image.get() + kRetailImagePlayRecords + kPlayRecordsPoints,
        save_records_state.gPlayRecords + kPlayRecordsPoints, 4);
    // The live flag block is copied whole, so its other flags reach the save together with the
    // purchase.
    std::memcpy(image.get() + kRetailImageFlagBlock, save_records_state.gGameFlagsMid, kGameFlagsMidSize);
    if (write_retail_image(image.get()) != 0)
        return 1;
    // The write failed, so the points are refunded and the bought flag is withdrawn.
    progress_record_write(kPlayRecordsPoints, points);
    port_progress_flag_clear(kFlagHardCampaignBought);
    return 0;
}

int port_retail_campaign_profile_ending(uint32_t profile)
{
    // The profile number is limited before it is used as an index into the three summaries.
    if (profile > 2 || port_save_mode() != SaveMode::Retail)
        return 0;
    RetailImagePtr image(new (std::nothrow) uint8_t[kRetailProgressImageSize]);
    if (!image || retail_save_read_own(image.get(), nullptr, 0, nullptr) == 0)
        return 0;
    const uint8_t* summary
        = image.get() + kRetailImagePlayRecords + kPlayRecordsSummaries + kPlayRecordsSummarySize * profile;
    return summary[kProfileStarted] != 0 && summary[kProfileEntryCount] == kProfileFinished ? 1 : 0;
}

const CampaignProgress& port_campaign_progress()
{
    // This is a reference to the module's own state, so its contents change when another profile
    // is opened; copy it to keep the old values.
    return campaign_progress_state.native_campaign;
}

const std::string& port_campaign_progress_path()
{
    return campaign_progress_state.campaign_path;
}

uint32_t port_campaign_skill_override(uint32_t co)
{
    return co < kCampaignCoCount ? campaign_progress_state.native_skill_overrides[co] : kCampaignNoOverride;
}

void port_campaign_imported_set(const CampaignImported& imported)
{
    // Replaces the earlier import as a whole; the queries see the new values at once, without
    // reopening the profile.
    campaign_progress_state.campaign_imported = imported;
}

const CampaignImported& port_campaign_imported()
{
    return campaign_progress_state.campaign_imported;
}

void port_campaign_set_active_profile(uint32_t profile)
{
    // Changes the number alone: progress, overrides and path remain those of the profile opened
    // before.
    if (profile <= 2)
        campaign_progress_state.active_profile = profile;
}

void port_campaign_progress_reset()
{
    campaign_progress_state = CampaignProgressState {};
    // Default construction leaves zeros, which would pass for real skill sets, so the overrides
    // are filled again with the value for none.
    std::fill(std::begin(campaign_progress_state.native_skill_overrides),
        std::end(campaign_progress_state.native_skill_overrides), kCampaignNoOverride);
}
KEST_MODULE_RESET(Subsystem, port_campaign_progress_reset)
