// Seeds of the battle suspend fuzz target: native suspend files written by the game's own suspend writer from
// battles prepared on maps of the kit's catalog (the kest_fixture program links the saves for it).
#pragma once

namespace kit {

// kest_fixture fuzz-seed-battle-save DIR: a Versus battle (map 1) and a War Room battle (map 5), each as the file the
// suspend writes (kind 3) and cut to the shorter kinds 1 and 2, and the Versus file with a stale CRC.
int run_fuzz_seed_battle_save_command(int argc, char** argv);

} // namespace kit
