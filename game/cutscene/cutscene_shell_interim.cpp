/*
 * Answers that no cutscene runs, whatever was called before.
 */
#include "game/cutscene/cutscene_shell_interim.h"

int port_cutscene_active()
{
    return 0;
}
