/*
 * Reads and writes P6 images and judges a drawn frame against a stored one. golden_check drives
 * the rest: it builds the paths, then either rewrites the stored image and stops, or loads it
 * through read_ppm, compares sizes, and only then walks the pixels. It writes the actual and diff
 * images only once a check has failed. Alpha takes no part in the verdict: the writer drops it,
 * the reader sets it to FF, and the comparison looks at red, green and blue.
 */
#include "golden.h"

#include "platform/fs.h"
#include "tools/fixture_kit/bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace kit {

namespace {

// The golden tree, given by the build (tests/golden of the source tree).
std::string golden_root()
{
#ifdef KEST_GOLDEN_DIR
    return KEST_GOLDEN_DIR;
#else
    // Without the build's definition the path is relative, so it depends on the directory the
    // tests are started from.
    return "tests/golden";
#endif
}

// Where actual and diff images of a failing check go.
std::string output_root()
{
    const char* tmp = std::getenv("KEST_TEST_TMP");
    // An empty KEST_TEST_TMP counts as unset; otherwise the output would land in "/golden" at the
    // file system's root.
    std::string base = tmp != nullptr && tmp[0] != '\0' ? tmp : std::filesystem::temp_directory_path().string();
    return base + "/golden";
}

bool update_requested()
{
    const char* value = std::getenv("UPDATE_GOLDEN");
    // Only the exact text "1" asks for a rewrite; "0", "true" or an empty value leaves the check
    // in compare mode.
    return value != nullptr && std::string(value) == "1";
}

// Skips blanks and '#' comments of a PPM header.
void skip_header_space(std::istream& in)
{
    // Blanks and comments may alternate, so the loop runs until it peeks at something else. The
    // end of the stream also takes the last branch, so a truncated header cannot hang it.
    for (;;) {
        int c = in.peek();
        if (c == '#') {
            std::string line;
            std::getline(in, line);
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            in.get();
        } else {
            return;
        }
    }
}

// Fills `error` on each failure and touches `pixels` only once the whole image has been read.
// `width` and `height` may already hold header values when it returns false.
bool read_ppm(const std::string& path, std::string& error, std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (!platform::file_exists(path)) {
        error = "cannot open " + path;
        return false;
    }
    const Bytes whole = read_file(path);
    std::istringstream in(std::string(whole.begin(), whole.end()));
    std::string magic;
    in >> magic;
    int maxval = 0;
    skip_header_space(in);
    in >> width;
    skip_header_space(in);
    in >> height;
    skip_header_space(in);
    in >> maxval;
    // The bounds are tested before the buffer is sized from them, which caps it at 4096 x 4096 x 3
    // = 50331648 bytes.
    if (!in || magic != "P6" || maxval != 255 || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        error = path + ": not a binary 8-bit PPM of at most 4096 x 4096";
        return false;
    }
    // Takes exactly one byte: a first pixel byte of 0x20 or 0x0A looks like a blank, and
    // skip_header_space would swallow it.
    in.get(); // the one blank after the header
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        error = path + ": pixel data shorter than " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The bytes 12 34 56 become 0xFF123456.
        pixels[i] = 0xFF000000u | (uint32_t { bytes[i * 3] } << 16) | (uint32_t { bytes[i * 3 + 1] } << 8)
            | uint32_t { bytes[i * 3 + 2] };
    }
    return true;
}

int channel_difference(uint32_t a, uint32_t b, int shift)
{
    // Both channels become int before the subtraction, so 0x10 against 0x20 gives 16 and not a
    // wrapped unsigned value.
    return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
}

} // namespace

bool golden_write_ppm(const std::string& path, const uint32_t* pixels, int width, int height)
{
    // For 256 x 192 the header takes 15 bytes and the pixels 147456, so the file has 147471.
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes bytes(header.begin(), header.end());
    bytes.resize(header.size() + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    uint8_t* rgb = bytes.data() + header.size();
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
        rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
    }
    return write_file(path, bytes);
}

bool golden_read_ppm(
    const std::string& path, std::string& error, std::vector<uint32_t>& pixels, int& width, int& height)
{
    return read_ppm(path, error, pixels, width, height);
}

std::string golden_check(const std::string& area, const std::string& name, const uint32_t* pixels, int width,
    int height, GoldenTolerance tolerance)
{
    const std::string golden = golden_root() + "/" + area + "/" + name + ".ppm";
    // Comes before the golden is read, so that an update can also create one that does not exist
    // yet.
    if (update_requested()) {
        if (!golden_write_ppm(golden, pixels, width, height)) {
            return "cannot write golden " + golden;
        }
        return {};
    }
    std::string error;
    std::vector<uint32_t> expected;
    int expectedWidth = 0;
    int expectedHeight = 0;
    const std::string actual = output_root() + "/" + area + "/" + name + ".actual.ppm";
    if (!read_ppm(golden, error, expected, expectedWidth, expectedHeight)) {
        golden_write_ppm(actual, pixels, width, height);
        return "golden missing or unreadable (" + error + "); the frame is in " + actual
            + "; run scripts/update-goldens.sh to create it";
    }
    // Must precede the pixel loop, which uses one index, built from the frame's width, for both
    // buffers.
    if (expectedWidth != width || expectedHeight != height) {
        golden_write_ppm(actual, pixels, width, height);
        std::ostringstream text;
        text << golden << " is " << expectedWidth << " x " << expectedHeight << ", the frame " << width << " x "
             << height << "; the frame is in " << actual;
        return text.str();
    }
    size_t differing = 0;
    int firstX = -1;
    int firstY = -1;
    std::vector<uint32_t> diff(expected.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const uint32_t got = pixels[i] | 0xFF000000u;
            // The largest channel difference decides, not the sum: differences of 3, 0 and 2 pass
            // a tolerance of 3.
            const int worst = std::max({ channel_difference(got, expected[i], 16),
                channel_difference(got, expected[i], 8), channel_difference(got, expected[i], 0) });
            if (worst > tolerance.channel) {
                if (differing == 0) {
                    firstX = x;
                    firstY = y;
                }
                ++differing;
                diff[i] = 0xFFFF0000u;
            } else {
                // Quarters each channel; the mask removes the bits that the shift moved in from
                // the channel above.
                diff[i] = 0xFF000000u | ((got >> 2) & 0x3F3F3F);
            }
        }
    }
    // The divisor is not zero, as read_ppm refuses empty images.
    const double share = static_cast<double>(differing) / static_cast<double>(expected.size());
    // With 49152 pixels and a share of 0.001, 49 differing pixels pass and 50 fail.
    if (differing == 0 || share <= tolerance.pixel_share) {
        return {};
    }
    const std::string diffPath = output_root() + "/" + area + "/" + name + ".diff.ppm";
    golden_write_ppm(actual, pixels, width, height);
    golden_write_ppm(diffPath, diff.data(), width, height);
    std::ostringstream text;
    char firstPixels[64];
    const size_t first = static_cast<size_t>(firstY) * static_cast<size_t>(width) + static_cast<size_t>(firstX);
    std::snprintf(
        firstPixels, sizeof firstPixels, "%06X, golden %06X", pixels[first] & 0xFFFFFFu, expected[first] & 0xFFFFFFu);
    text << golden << ": " << differing << " of " << expected.size() << " pixels differ, the first at (" << firstX
         << ", " << firstY << "): frame " << firstPixels << "; actual " << actual << ", diff " << diffPath;
    return text.str();
}

} // namespace kit
