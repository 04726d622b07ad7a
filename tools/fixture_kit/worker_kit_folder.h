// The fixture kit's ROM folder for the setup worker ("kest_fixture rom DIR"): the kit's ROM image, a complete worker
// data folder for it and every value a build must pin to prepare it. Its own library (fixture_kit_worker), since the
// sound pack's values come from the worker's own pack builder.
#pragma once

namespace kit {

// kest_fixture "rom DIR": writes
//   - DIR/rom.nds (sample_rom_image);
//   - DIR/worker-data, a complete worker data folder for -DKEST_WORKER_DATA: the repository's own lists
//     (setup_worker/data, embedded in the kit when it is built) and, in place of or beside them, the kit's files for
//     this image (config/KEVO/rom.sha1 with the image's SHA-1, the symbol list of overlay 0, the data list, the lists
//     of the campaign's record groups, the start-up scripts, the effect tables, the CPU tables, the CO data blocks
//     and the field art);
//   - DIR/pinned-values.txt for -DKEST_PINNED_VALUES: the digests of campaign_events.bin, map_catalog.bin,
//     startup.bin, survival.bin and commander_rules.bin, the layout of the record groups, the SHA-256 digests of the
//     sound archive, the ARM7 program and the volume table, and the size and SHA-256 of the sound driver pack that
//     the worker builds from them (kest.bin.size, kest.bin.sha256).
// Every value is computed from the kit's own synthetic contents. Answers the exit status (2 for a bad command line,
// 1 with the reason on standard error when a file cannot be written).
int run_rom_command(int argc, char** argv);

} // namespace kit
