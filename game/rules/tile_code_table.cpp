#include "game/rules/tile_code_table.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/rom_files.h"

#include <cstddef>
#include <cstring>

namespace {

// Map id of the map whose first front uses the second tile-code file in a campaign.
constexpr uint16_t kSecondTileCodeMap = 248;

// The text of a fixed-size name table when its terminator lies inside the table, else null.
const char* table_text(const char* table, size_t size)
{
    return std::memchr(table, 0, size) != nullptr ? table : nullptr;
}

} // namespace

int Campaign_IsMap248FirstState()
{
    const BattleState* state = port_current_battle();
    return state == &data_02183b08 && state->rules.game_kind == kGameKindCampaign
            && state->map_header_ptr->map_id == kSecondTileCodeMap
        ? 1
        : 0;
}

uint32_t TileCodeTable_Load()
{
    const char* folder = table_text(gBmapDir, sizeof(gBmapDir));
    const bool map248 = Campaign_IsMap248FirstState() != 0;
    const char* name = map248 ? table_text(gTileCodeFileMap248First, sizeof(gTileCodeFileMap248First))
                              : table_text(gTileCodeFileDefault, sizeof(gTileCodeFileDefault));
    if (folder == nullptr || name == nullptr) {
        const char* table = folder == nullptr ? "gBmapDir"
            : map248                          ? "gTileCodeFileMap248First"
                                              : "gTileCodeFileDefault";
        port_task_fault("invalid tile-code file name: %s holds no zero-terminated name", table);
        return 0;
    }
    if (!FS_ChangeDir(folder))
        return 0;
    return File_UnpackTo(port_current_battle()->tile_codes_ptr, name);
}
