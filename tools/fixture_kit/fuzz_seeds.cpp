/*
 * Turns an in-memory list of seeds into one file each under a folder, checking arguments first,
 * then the folder, then each write in list order.
 */
#include "tools/fixture_kit/fuzz_seeds.h"

#include "platform/fs.h"

#include <cstdio>

namespace kit {

int write_fuzz_seeds(const char* command, int argc, char** argv, const std::vector<FuzzSeed>& seeds)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: kest_fixture %s DIR\n", command);
        return 2;
    }
    const std::string dir = argv[0];
    if (!platform::make_dirs(dir)) {
        std::fprintf(stderr, "kest_fixture: cannot create %s\n", dir.c_str());
        return 1;
    }
    // The first failed write ends the run; seeds already written stay in the folder.
    for (const FuzzSeed& seed : seeds) {
        if (!write_file(dir + "/" + seed.name, seed.bytes)) {
            std::fprintf(stderr, "kest_fixture: cannot write %s/%s\n", dir.c_str(), seed.name.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace kit
