/*
 * Refuses battle import and continue: both return 0 and leave a fixed status text for the message
 * getter.
 */
#include "game/saves/saves_shell_interim.h"

#include "game/saves/retail_image.h"
#include "game/saves/save_files.h"
#include "game/shell/base/module_resets.h"

#include <cstdio>

namespace {

// The last battle-save status text.
const char* saves_battle_message = "";

constexpr const char* kSavesBattleNotBuilt = "Battle suspend, continue and import are not available in this build yet.";

} // namespace

// The record is never read, so even null gives the same refusal.
int port_battle_save_import_retail(const uint8_t* record)
{
    (void)record;
    saves_battle_message = kSavesBattleNotBuilt;
    return 0;
}

int port_battle_save_load()
{
    saves_battle_message = kSavesBattleNotBuilt;
    return 0;
}

const char* port_battle_save_message()
{
    // Points at a string literal, so a held pointer outlives a reset.
    return saves_battle_message;
}

void port_saves_shell_reset()
{
    saves_battle_message = "";
}
KEST_MODULE_RESET(Subsystem, port_saves_shell_reset)
