// Fuzzes the play counters, wallpaper and Versus skill-set files: their parse functions, and their loads from the
// save folder, which merge an accepted file into the play records.
//
// The input is a form byte and a file's bytes. The parse functions get the bytes, each accepting exactly its own
// size. The form byte's low two bits pick the file the bytes are written as (0 counters, 1 wallpaper, 2 Versus skill
// sets, 3 none), bit 2 writes them as the file's backup (".bak") with the file itself missing; then all three loads
// run on a fresh set of play records. A refused file leaves the play records as they were; accepted counters are
// each the larger of the record's and the file's; the wallpaper is the file's byte, else the record's.
#include "fuzz/fuzz_require.h"
#include "game/saves/play_progress.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "platform/fs.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The three files' variables and names in the fuzz folder.
struct SaveFile {
    const char* variable;
    const char* name;
};
constexpr SaveFile kFiles[3] = {
    { kSaveCountersVariable, "counters.save" },
    { kSaveWallpaperVariable, "wallpaper.save" },
    { kSaveVersusSkillsVariable, "versus-skills.save" },
};

// The folder of the three files, with the save variables pointing into it (native save mode).
struct SaveFolder {
    kit::TempDir dir { "save_files_fuzz" };
    std::vector<std::unique_ptr<kit::ScopedEnv>> env;
    std::string path(uint32_t file) const { return dir / kFiles[file].name; }
};

SaveFolder& save_folder()
{
    static SaveFolder folder;
    static const bool ready = [] {
        folder.env.push_back(std::make_unique<kit::ScopedEnv>("KEST_SAVE_FORMAT", "native"));
        for (uint32_t file = 0; file < 3; ++file)
            folder.env.push_back(std::make_unique<kit::ScopedEnv>(kFiles[file].variable, folder.path(file).c_str()));
        return true;
    }();
    fuzz_require(ready);
    return folder;
}

// The play records an input starts from: every counter and the wallpaper byte set to a middle value.
void seed_records()
{
    port_save_records_reset();
    for (uint32_t counter = 0; counter < 104; ++counter)
        byte_cursor::store_u32le(
            save_records_state.gPlayRecords + kPlayRecordsCounters + 4 * counter, 0x00800000u + counter);
    save_records_state.gPlayRecords[kPlayRecordsWallpaper] = 7;
}

void check_parsers(const uint8_t* data, size_t size)
{
    uint32_t counters[104];
    if (play_counters_parse(data, size, counters))
        fuzz_require(size == kPlayCountersFileSize);
    uint32_t index = 0;
    if (wallpaper_parse(data, size, &index))
        fuzz_require(size == 1 && index == data[0]);
    uint8_t sets[448];
    if (versus_skills_parse(data, size, sets))
        fuzz_require(size == kVersusSkillsFileSize);
}

void check_loads(uint32_t file, bool backup, const uint8_t* data, size_t size)
{
    SaveFolder& folder = save_folder();
    for (uint32_t other = 0; other < 3; ++other) {
        platform::remove_file(folder.path(other));
        platform::remove_file(folder.path(other) + ".bak");
    }
    if (file < 3)
        fuzz_require(kit::write_file(folder.path(file) + (backup ? ".bak" : ""), kit::Bytes(data, data + size)));
    seed_records();
    uint8_t before[kPlayRecordsSize];
    std::memcpy(before, save_records_state.gPlayRecords, sizeof(before));

    port_play_counters_load();
    uint32_t counters[104];
    const bool counters_read = file == 0 && play_counters_parse(data, size, counters);
    for (uint32_t counter = 0; counter < 104; ++counter) {
        const uint32_t had = byte_cursor::load_u32le(before + kPlayRecordsCounters + 4 * counter);
        const uint32_t now
            = byte_cursor::load_u32le(save_records_state.gPlayRecords + kPlayRecordsCounters + 4 * counter);
        fuzz_require(now == (counters_read && counters[counter] > had ? counters[counter] : had));
    }
    const uint32_t wallpaper = port_front_wallpaper_load();
    fuzz_require(wallpaper == (file == 1 && size == 1 ? data[0] : before[kPlayRecordsWallpaper]));
    load_versus_skills();
    uint8_t sets[448];
    if (!(file == 2 && versus_skills_parse(data, size, sets))) {
        std::memcpy(before + kPlayRecordsCounters, save_records_state.gPlayRecords + kPlayRecordsCounters, 4 * 104);
        fuzz_require(std::memcmp(before, save_records_state.gPlayRecords, sizeof(before)) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_parsers(data, size);
    if (size == 0)
        return 0;
    check_parsers(data + 1, size - 1);
    check_loads(data[0] & 3u, (data[0] & 4u) != 0, data + 1, size - 1);
    return 0;
}
