// Fuzz seed corpora of the presentation chain's own parsers: the unit and terrain area of presentation.bin,
// cpu.bin, day.bin and the effect files (the kest_fixture "fuzz-seed-..." commands).
#pragma once

namespace kit {

// kest_fixture fuzz-seed-unit-terrain DIR: unit and terrain areas (5,772 bytes) with valid and odd pointers.
int run_fuzz_seed_unit_terrain_command(int argc, char** argv);
// kest_fixture fuzz-seed-cpu DIR: valid and damaged cpu.bin containers.
int run_fuzz_seed_cpu_command(int argc, char** argv);
// kest_fixture fuzz-seed-day DIR: valid and damaged day.bin containers.
int run_fuzz_seed_day_command(int argc, char** argv);
// kest_fixture fuzz-seed-effects DIR: valid and damaged tilefx, capture, objectfx and blastfx containers.
int run_fuzz_seed_effects_command(int argc, char** argv);

} // namespace kit
