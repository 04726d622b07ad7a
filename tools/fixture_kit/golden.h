// Whole-frame checks against golden images kept in the source tree (tests/golden/<area>/<name>.ppm).
//
// A frame is a buffer of 0xAARRGGBB pixels; the golden keeps its red, green and blue as a binary PPM (P6), so any
// image viewer shows it. On a mismatch the frame as drawn (<name>.actual.ppm) and a diff image (<name>.diff.ppm:
// the frame darkened, differing pixels in full red) are written below KEST_TEST_TMP/golden/<area>/, and the message
// names both. With UPDATE_GOLDEN=1 in the environment the golden is rewritten instead (scripts/update-goldens.sh);
// review the new images before committing them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct GoldenTolerance {
    int channel = 0; // largest per-channel difference that still counts as equal
    double pixel_share = 0.0; // share of pixels (0..1) that may differ by more than that
};

// Compares a frame with tests/golden/<area>/<name>.ppm. Returns an empty text when they match (or the golden was
// rewritten), else what differs and where the actual and diff images were written. A missing golden is a failure
// that says how to create it.
std::string golden_check(const std::string& area, const std::string& name, const uint32_t* pixels, int width,
    int height, GoldenTolerance tolerance = {});

// Writes a frame as a binary PPM; false when the file cannot be written.
bool golden_write_ppm(const std::string& path, const uint32_t* pixels, int width, int height);

// Reads a binary PPM written by golden_write_ppm into 0xFFRRGGBB pixels; false when missing or malformed.
bool golden_read_ppm(
    const std::string& path, std::string& error, std::vector<uint32_t>& pixels, int& width, int& height);

} // namespace kit
