#include "game/saves/saves_shell_interim.h"

#include "game/shell/base/module_resets.h"
#include "platform/env.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

// The last retail-save status text.
const char* retail_message = "";
// The last battle-save status text.
const char* battle_message = "";

constexpr const char* kRetailNotBuilt = "Retail save mode is not available in this build yet; use native save mode.";
constexpr const char* kReadNotBuilt = "Checking retail saves is not available in this build yet; nothing was read.";
constexpr const char* kImportNotBuilt = "Importing retail saves is not available in this build yet; nothing was "
                                        "imported.";
constexpr const char* kBattleNotBuilt = "Battle suspend, continue and import are not available in this build yet.";

} // namespace

int port_retail_save_enabled()
{
    std::optional<std::string> format = platform::env_get("KEST_SAVE_FORMAT");
    return format && *format == "retail" ? 1 : 0;
}

int port_retail_save_prepare()
{
    if (!port_retail_save_enabled())
        return 1;
    retail_message = kRetailNotBuilt;
    return 0;
}

int port_retail_save_read(const char* path, uint8_t* image, char* message, uint32_t capacity)
{
    (void)path;
    (void)image;
    if (message != nullptr && capacity > 0)
        std::snprintf(message, capacity, "%s", kReadNotBuilt);
    return 0;
}

int port_retail_save_install(const char* path, uint32_t profile)
{
    (void)path;
    (void)profile;
    retail_message = kImportNotBuilt;
    return 0;
}

const char* port_retail_save_message()
{
    return retail_message;
}

int port_battle_save_import_retail(const uint8_t* record)
{
    (void)record;
    battle_message = kBattleNotBuilt;
    return 0;
}

int port_battle_save_load()
{
    battle_message = kBattleNotBuilt;
    return 0;
}

const char* port_battle_save_message()
{
    return battle_message;
}

void port_saves_shell_reset()
{
    retail_message = "";
    battle_message = "";
}
KEST_MODULE_RESET(Subsystem, port_saves_shell_reset)
