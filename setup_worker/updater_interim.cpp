/*
 * Prints "update" in place of the mode when argv holds no argument after the program name.
 */
#include "setup_worker/updater_interim.h"

#include <cstdio>

namespace setup {

int run_updater_interim(int argc, char** argv)
{
    std::fprintf(stderr, "%s: the updater is not built in this setup worker yet.\n", argc > 1 ? argv[1] : "update");
    return 1;
}

} // namespace setup
