// The tile-code table of a battle front: the terrain attribute byte of every tile code, loaded from the ROM tree
// before each map is loaded (battle preparation, the main-menu preparation and the saves).
#pragma once

#include <cstdint>

// 1 when the current battle state is front 0's record, its game kind is campaign and its map id is 248.
int Campaign_IsMap248FirstState();
// Loads the current battle state's tile-code table from the ROM tree: FS_ChangeDir(gBmapDir), then File_UnpackTo
// into the table from gTileCodeFileMap248First when Campaign_IsMap248FirstState(), else gTileCodeFileDefault.
// Answers the File_UnpackTo result (0 after its fault). The two names and the folder are texts of the prepared
// battle art; a text without its terminator inside its table faults "invalid tile-code file name" and answers 0.
uint32_t TileCodeTable_Load();
