// kest_fixture: writes synthetic data files of the documented layouts, for tests and for trying the programs
// without the user's ROM. Run without arguments for the list of commands.
#include "tools/fixture_kit/commands.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::printf("usage: kest_fixture COMMAND [ARGS...]\n\ncommands:\n");
        for (const kit::Command& command : kit::commands())
            std::printf("  %-24s %s\n", command.name, command.help);
        return argc < 2 ? 2 : 0;
    }
    for (const kit::Command& command : kit::commands())
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run(argc - 2, argv + 2);
    std::fprintf(stderr, "kest_fixture: unknown command '%s' (run without arguments for the list)\n", argv[1]);
    return 2;
}
