// kest_battle_live: the game program. Everything it does is in the shell_main library (startup.h).
#include "game/program/startup.h"

int main(int argc, char** argv)
{
    return kest_battle_live_main(argc, argv);
}
