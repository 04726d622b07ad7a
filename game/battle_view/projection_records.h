// The records of a projection onto the lower screen: a projected point and a textured quad clipped against the view
// volume. The map projection (projection.h) makes them; the battle cutscene's camera projects its own points into
// them and has its quads clipped through its hook table. They sit in the battle view's data layer so that the
// cutscene reads them without reaching into the view.
#pragma once

#include <cstdint>

// The projection of one world point. Screen coordinates are lower-screen pixels (256 x 192); both are
// kBehindEye when the point is at or behind the eye plane. w is positive in front of the eye.
struct ProjectedPoint {
    double screen_x;
    double screen_y;
    double w;
    double clip_x;
    double clip_y;
    double clip_z;
};

inline constexpr double kBehindEye = -100000.0;

// One vertex of a clipped quad; u and v are the texture coordinates (0..1) of the quad's image.
struct ClippedVertex {
    double screen_x;
    double screen_y;
    double w;
    double clip_x;
    double clip_y;
    double clip_z;
    double u;
    double v;
};

inline constexpr int32_t kClippedQuadCapacity = 12;

// A textured quad clipped against the six planes of the view volume.
struct ClippedQuad {
    ClippedVertex vertices[kClippedQuadCapacity];
    int32_t count; // 0, or 3..12
};
