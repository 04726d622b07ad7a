// The campaign progress of the open save profile (one of three) and its two native files: a text progress file
// ("KEST-CAMPAIGN-4" and two lines of per-CO values) and a fixed-size skills file beside it. Every change is
// written first and reaches memory only after the write succeeded; a failed write leaves progress, overrides,
// game flags and counters as they were. The handheld game's progress imported for the profile is merged into every
// answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint32_t kCampaignCoCount = 28;
inline constexpr uint32_t kCampaignMissionCount = 28;
inline constexpr uint32_t kCampaignLastStoryMission = 24;
inline constexpr uint32_t kCampaignFileLimit = 2048;
inline constexpr uint32_t kCampaignSkillsFileSize = 130;
inline constexpr uint32_t kCampaignNoOverride = 0xFFFFFFFFu;

// The open profile's progress.
struct CampaignProgress {
    uint32_t flags; // bits 0..27 missions cleared, 28 started, 29 credits seen
    uint32_t labs; // bits 0..2: lab missions 25..27 unlocked
    uint32_t checkpoint; // stamp of the last finished battle that had been suspended or continued (0 none)
    uint32_t best; // best points with that stamp, at most 65535
    uint32_t co_experience[kCampaignCoCount]; // CO 1..27, each at most 100000
    uint8_t co_counters[kCampaignCoCount]; // CO 1..27
    uint32_t has_counters; // 1 when the counters came from a version-4 file
};

// The progress the handheld game's save gives the open profile (filled by the import of the handheld progress).
struct CampaignImported {
    uint32_t started;
    uint32_t labs;
    uint32_t done_mask;
    uint32_t mission;
};

// Parses a progress file's bytes; false (and `out` untouched) when any rule of the format is broken.
bool campaign_progress_parse(const uint8_t* bytes, size_t length, CampaignProgress* out);
// Formats the version-4 file; false when it would not fit its 2,048 bytes. The counters come from `counters`
// (CO 0..27, entry 0 unused).
bool campaign_progress_format(const CampaignProgress& progress, const uint8_t* counters, std::string* text);
// Parses a skills file's bytes into 28 SkillSets (entry 0 unused, kCampaignNoOverride = none); false when refused.
bool campaign_skills_parse(const uint8_t* bytes, size_t length, uint32_t* sets);

// Opens a profile (0..2): reads its files (or their ".bak" files) and applies them to the game.
void port_campaign_progress_open(uint32_t profile);
uint32_t port_campaign_active_profile();
uint32_t port_campaign_progress_done();
uint32_t port_campaign_progress_mission();
// 1 when the open profile has any progress.
int port_campaign_progress_exists();
uint32_t port_campaign_progress_checkpoint_best(uint32_t stamp);
// 0 empty, 1 in progress, 2 in progress on the hard campaign.
int port_campaign_profile_state(uint32_t profile);

int port_campaign_lab_unlocked(uint32_t mission);
uint32_t port_campaign_lab_after(uint32_t mission);
uint32_t port_campaign_story_after_lab(uint32_t mission);
uint32_t port_campaign_pending_lab(uint32_t mission);

// Records a finished mission 0..27 (cleared or not) with its checkpoint stamp and best score, the COs' experience,
// the rank total, and in retail mode the days and score; 1 on success, 0 with the progress as it was.
[[nodiscard]] int port_campaign_progress_finish(uint32_t mission, int cleared, uint32_t stamp, uint32_t best,
    const uint32_t* experience, uint32_t rank_total, uint32_t days, uint32_t score);
void port_campaign_progress_clear(uint32_t mission);
void port_campaign_progress_started();
// Marks the credits seen and stores it; 1 on success, 0 with the flag as it was.
[[nodiscard]] int port_campaign_progress_credits_seen();
// Stores the campaign skill set of CO 1..27; 1 on success, 0 with the set as it was.
[[nodiscard]] int port_campaign_progress_save_skills(uint32_t co, uint32_t set);
// Buys the Hard Campaign for 1,000 points (the purchase is kept in the retail save in every mode); 1 when bought.
[[nodiscard]] int port_campaign_buy_hard();
// Retail mode only: 1 when the profile in the retail save has started and has no next mission.
int port_retail_campaign_profile_ending(uint32_t profile);

// The open profile's state, for tests and the import of the handheld progress.
const CampaignProgress& port_campaign_progress();
const std::string& port_campaign_progress_path();
uint32_t port_campaign_skill_override(uint32_t co);
void port_campaign_imported_set(const CampaignImported& imported);
const CampaignImported& port_campaign_imported();
// Makes profile 0..2 the active one without opening it (the load of the imported progress).
void port_campaign_set_active_profile(uint32_t profile);

void port_campaign_progress_reset();
