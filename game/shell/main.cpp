// kest_battle_live: the game program. Start-up, the command line and the main loop are still being built; see
// INTERIM.md for what this program does so far.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "kest_battle_live: the game program is not complete yet.\n");
    return 1;
}
