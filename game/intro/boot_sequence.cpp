/*
 * Runs the boot stages one after another and keeps the two finished screens, all in one static
 * state. Begin starts every stage up front and draws the first frame; each step then draws the
 * current stage, ticks it and moves the mode on when the stage reports its end. Input can jump
 * from any stage before the white one straight to it, except where a stage's own skip function
 * refuses. Drawing for the caller only copies the stored frames, so it shows the result of the
 * last begin or step. Begin must succeed before steps or input have an effect.
 */
#include "game/intro/boot_sequence.h"

#include "game/intro/boot_scenes.h"
#include "game/intro/intro_hooks.h"
#include "game/intro/intro_runtime.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

#include <algorithm>
#include <cstring>

namespace {

// The stages.
enum BootStage : uint32_t {
    kStageLogos = 0,
    kStagePicture = 1,
    kStageQuad = 2,
    kStageIntro = 3,
    kStageWhite = 4,
};
// The logo scene number once both logos are done; the scene number of the white steps.
constexpr uint32_t kLogosDoneScene = 3;
constexpr uint32_t kPictureScene = 3;
constexpr uint32_t kQuadScene = 4;
constexpr uint32_t kWhiteScene = 11;
// White steps after the sequence ends.
constexpr uint32_t kWhiteSteps = 2;
constexpr uint32_t kWhitePixel = 0xFFFFFFFFu;

// The driver's state.
struct BootSequenceState {
    uint32_t mode; // BootStage
    uint32_t active;
    uint32_t skipped;
    uint32_t white_frames;
    const char* failure; // the first start failure, or nullptr
    uint32_t top_pixels[kScreenPixelCount];
    uint32_t bottom_pixels[kScreenPixelCount];
};
BootSequenceState boot_sequence;

// Stages are closed only together, not as each one ends: the picture scene must stay open after
// its own stage, because its lower view is still drawn during the intro stage.
void boot_sequence_close_stages()
{
    port_boot_logos_close();
    port_boot_picture_close();
    port_boot_quad_close();
    port_boot_original_close();
}

// Leaves the pixel buffers alone, so a copy taken after a close still gets the last frame drawn.
void boot_sequence_clear()
{
    boot_sequence.mode = kStageLogos;
    boot_sequence.active = 0;
    boot_sequence.skipped = 0;
    boot_sequence.white_frames = 0;
    boot_sequence.failure = nullptr;
}

void boot_sequence_white()
{
    std::fill(std::begin(boot_sequence.top_pixels), std::end(boot_sequence.top_pixels), kWhitePixel);
    std::fill(std::begin(boot_sequence.bottom_pixels), std::end(boot_sequence.bottom_pixels), kWhitePixel);
}

// Stage 3: one intro frame with the picture scene's lower view below it.
int boot_sequence_intro_step()
{
    // Below zero is a failure and 1 is the end of the intro; any other answer means there is a
    // frame to draw.
    const int result = port_boot_original_tick();
    if (result < 0)
        return -1;
    if (result == 1) {
        boot_sequence.mode = kStageWhite;
        // This step already shows white, so it counts as the first: the next step raises the count
        // to 2, which reaches kWhiteSteps and ends the sequence.
        boot_sequence.white_frames = 1;
        boot_sequence_white();
        return 0;
    }
    if (port_boot_original_draw(boot_sequence.top_pixels) != 0
        || port_boot_picture_draw(boot_sequence.bottom_pixels, 1) != 0)
        return -1;
    return 0;
}

} // namespace

int port_boot_sequence_begin()
{
    // Closing first makes it possible to begin again while a sequence is running.
    boot_sequence_close_stages();
    boot_sequence_clear();
    if (port_boot_logos_begin() != 0) {
        boot_sequence.failure = "Missing startup logo assets";
        return -1;
    }
    if (port_boot_picture_begin() != 0) {
        boot_sequence.failure = "Missing startup picture assets";
        return -1;
    }
    if (port_boot_quad_begin() != 0) {
        boot_sequence.failure = "Missing startup quad assets";
        return -1;
    }
    // No text is stored here; with failure still null, port_boot_sequence_error passes on the
    // intro runtime's own text.
    if (port_boot_original_begin() != 0)
        return -1;
    boot_sequence.active = 1;
    return port_boot_display_draw(kStageLogos, boot_sequence.top_pixels, boot_sequence.bottom_pixels);
}

int port_boot_sequence_step()
{
    if (boot_sequence.active == 0)
        return 0;
    switch (boot_sequence.mode) {
    case kStageWhite:
        boot_sequence_white();
        // The mode stays at white after the last step, so the scene number remains 11 until the
        // next begin or close.
        if (++boot_sequence.white_frames >= kWhiteSteps)
            boot_sequence.active = 0;
        return 0;
    case kStageIntro: return boot_sequence_intro_step();
    default: break;
    }
    // Drawing comes before ticking, so every counter value from 0 on is shown once.
    if (port_boot_display_draw(boot_sequence.mode, boot_sequence.top_pixels, boot_sequence.bottom_pixels) != 0)
        return -1;
    // The mode changes only after the drawing, so a stage's last frame is kept on screen for this
    // step and the next stage first appears in the following one.
    switch (boot_sequence.mode) {
    case kStageLogos:
        port_boot_logos_tick();
        if (port_boot_logos_scene() == kLogosDoneScene)
            boot_sequence.mode = kStagePicture;
        break;
    case kStagePicture:
        port_boot_picture_tick();
        if (port_boot_picture_active() == 0)
            boot_sequence.mode = kStageQuad;
        break;
    default:
        port_boot_quad_tick();
        if (port_boot_quad_active() == 0)
            boot_sequence.mode = kStageIntro;
        break;
    }
    return 0;
}

void port_boot_sequence_input(uint16_t keys, int touch)
{
    if (boot_sequence.active == 0 || boot_sequence.mode == kStageWhite)
        return;
    int skip = 0;
    switch (boot_sequence.mode) {
    case kStageLogos: skip = port_boot_logos_skip(keys, touch); break;
    case kStagePicture: skip = port_boot_picture_skip(keys, touch); break;
    case kStageQuad: skip = port_boot_quad_skip(keys, touch); break;
    // Only the intro stage gets here; it has no skip function of its own, so any key or touch
    // counts.
    default: skip = keys != 0 || touch != 0 ? 1 : 0; break;
    }
    if (skip == 0)
        return;
    boot_sequence.skipped = 1;
    intro_hooks().port_unit_audio_effect(kBootSkipEffect);
    boot_sequence.mode = kStageWhite;
    // Nothing is drawn here, so the count starts at 0 and the next two steps both show white, the
    // same number as after a natural end.
    boot_sequence.white_frames = 0;
}

int port_boot_sequence_draw(uint32_t* dst, int top)
{
    if (dst == nullptr)
        return -1;
    // Both buffers hold kScreenPixelCount pixels, so one size serves for either; the target must
    // have room for that many.
    std::memcpy(
        dst, top != 0 ? boot_sequence.top_pixels : boot_sequence.bottom_pixels, sizeof(boot_sequence.top_pixels));
    return 0;
}

uint32_t port_boot_sequence_scene()
{
    switch (boot_sequence.mode) {
    case kStageLogos: return port_boot_logos_scene();
    case kStagePicture: return kPictureScene;
    case kStageQuad: return kQuadScene;
    case kStageIntro: return port_boot_original_scene();
    default: return kWhiteScene;
    }
}

int32_t port_boot_sequence_music()
{
    if (boot_sequence.active == 0 || boot_sequence.mode == kStageLogos)
        return -1;
    // The skipped flag separates the two ways into the white steps: after a natural end the song
    // goes on, after a skip it stops at once.
    if (boot_sequence.mode == kStageWhite && boot_sequence.skipped != 0)
        return -1;
    return kBootSequenceSong;
}

const char* port_boot_sequence_error()
{
    return boot_sequence.failure != nullptr ? boot_sequence.failure : port_boot_original_error();
}

int port_boot_sequence_skipped()
{
    return static_cast<int>(boot_sequence.skipped);
}

int port_boot_sequence_active()
{
    return static_cast<int>(boot_sequence.active);
}

void port_boot_sequence_close()
{
    boot_sequence_close_stages();
    boot_sequence_clear();
}

namespace {

void port_boot_sequence_reset()
{
    // The close keeps the pixels, so a full reset has to blacken both frames itself.
    port_boot_sequence_close();
    std::memset(boot_sequence.top_pixels, 0, sizeof(boot_sequence.top_pixels));
    std::memset(boot_sequence.bottom_pixels, 0, sizeof(boot_sequence.bottom_pixels));
}

} // namespace

KEST_MODULE_RESET(Subsystem, port_boot_sequence_reset)
