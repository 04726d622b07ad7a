// The battle map's one perspective camera record and its preset index. The map camera module of the battle view
// moves it; battle preparation sets its start values (Camera_ResetToPreset0, Camera_Set in map_load.h).
#pragma once

#include <cstdint>

// Angles are u16 fractions of a turn, positions world units (512 per map cell), matrices fx32 (4096 = 1.0).
struct MapCamera {
    uint16_t angle_x;
    uint16_t angle_y;
    uint16_t angle_z;
    int32_t eye_x;
    int32_t eye_y;
    int32_t eye_z; // height above the ground plane
    int32_t view[4][3]; // rotation with translation -eye . R
    int32_t view_rotation_inverse[3][3];
    int32_t view_projection[4][4];
    int32_t view_projection_inverse[3][3];
    int32_t stored_vectors[3][3]; // filled by Camera_Set; read by no camera operation
};

// The camera of the battle map.
extern MapCamera data_022a7d5c;
// The active camera preset, 0..4.
extern int32_t gCameraPresetIndex;
