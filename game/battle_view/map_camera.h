// The battle map camera: the one perspective camera record of the lower screen and its preset index (the matrix
// arithmetic is in projection.h). Battle preparation sets the record's start values (Camera_ResetToPreset0,
// Camera_Set in game/rules/map_load.h).
//
// Angles are u16 fractions of a turn (65536 = 360 degrees), positions world units (512 per map cell: world a = map
// pixel x x 32, world b = -(map pixel y x 32), world c = height x 32), matrices fx32 (4096 = 1.0).
#pragma once

#include <cstdint>

struct MapCamera {
    uint16_t angle_x;
    uint16_t angle_y;
    uint16_t angle_z;
    int32_t eye_x;
    int32_t eye_y;
    int32_t eye_z; // height above the ground plane
    int32_t view[4][3]; // rotation Rx·Ry·Rz with translation -eye·R
    int32_t view_rotation_inverse[3][3]; // rows 0 and 1: the eye's right and up axes in world units
    int32_t view_projection[4][4];
    int32_t view_projection_inverse[3][3];
    int32_t stored_vectors[3][3]; // filled by Camera_Set; read by no camera operation
};

// The camera of the battle map.
extern MapCamera data_022a7d5c;
// The active camera preset, 0..4.
extern int32_t gCameraPresetIndex;
