#include "game/battle_view/map_camera.h"

MapCamera data_022a7d5c;
int32_t gCameraPresetIndex = 0;
