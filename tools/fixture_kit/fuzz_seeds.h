// Writing a fuzz target's seed corpus (the kest_fixture "fuzz-seed-..." commands).
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <string>
#include <vector>

namespace kit {

// One seed input: its file name in the corpus folder and its bytes.
struct FuzzSeed {
    std::string name;
    Bytes bytes;
};

// The body of a "fuzz-seed-..." command: expects exactly one argument, the corpus folder (created when missing),
// and writes every seed into it. Answers the exit status: 0, 1 when a file cannot be written (named on standard
// error), 2 on a wrong argument count (usage "kest_fixture <command> DIR").
int write_fuzz_seeds(const char* command, int argc, char** argv, const std::vector<FuzzSeed>& seeds);

} // namespace kit
