// Game-wide progress kept in files of its own outside retail mode: the 104 play counters, the chosen wallpaper and
// every CO's four Versus skill sets. In retail mode each lives in the retail save's play records instead. Every
// operation writes first; memory changes only after a successful write.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kPlayCountersFileSize = 416;
inline constexpr uint32_t kVersusSkillsFileSize = 469;
inline constexpr uint32_t kVersusSkillSets = 4;

// Merges the counters file into memory (each counter the larger of the two); nothing in retail mode.
void port_play_counters_load();
// Writes the counters; 1 on success.
[[nodiscard]] int port_play_counters_save();
// The wallpaper index: the one-byte file outside retail mode, else the play records' byte.
uint32_t port_front_wallpaper_load();
// Stores the wallpaper index; 1 on success.
[[nodiscard]] int port_front_wallpaper_store(uint32_t index);
// Forgets the Versus skill-set overrides and reads them again (outside retail mode) into the CO play records.
void load_versus_skills();
// Stores one Versus skill set of CO 1..27, set 0..3; 1 on success.
[[nodiscard]] int port_versus_progress_save_skills(uint32_t co, uint32_t set, uint32_t value);

// The readers of the three files: true when the bytes are accepted.
bool play_counters_parse(const uint8_t* bytes, size_t length, uint32_t* counters);
bool wallpaper_parse(const uint8_t* bytes, size_t length, uint32_t* index);
bool versus_skills_parse(const uint8_t* bytes, size_t length, uint8_t* sets);

void port_play_progress_reset();
