/*
 * Feeds sound ids to caller-supplied callbacks and, at the end of a run, judges the audio output
 * or the pointer mapping. The request function keeps no record of what it asked for, so the audio
 * check relies on what the sound port reports afterwards and belongs after the requests have been
 * made and mixed. The display check shares nothing with the audio part and reads the current
 * window geometry. Both checks stop at the first failure with its reason on standard error, and
 * print PASS lines only once every test has held.
 */
#include "game/program/self_check_extras.h"

#include "game/port/sdl_audio.h"
#include "game/port/sdl_window.h"
#include "game/program/program_services.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/sound/sound_requests.h"

#include <cstdio>

namespace {

// The fixed music tracks and the runs of fixed effects the audio run asks for.
constexpr int32_t kExtrasTracks[] = { 20, 21, 28, 29, 31, 32, 46, 47, 33, 63, 64, 65, 66 };
struct ExtrasEffectRun {
    int32_t first;
    // Inclusive: the run 184 to 187 requests four effects.
    int32_t last;
};
constexpr ExtrasEffectRun kExtrasEffects[] = { { 88, 146 }, { 184, 187 } };
// Cues of the unit sounds.
constexpr uint32_t kExtrasCues = 6;

// One window point and the lower-screen pixel it must map to (mapped false: none).
struct ExtrasPoint {
    int32_t x;
    int32_t y;
    bool mapped;
    // Compared only when `mapped` is true; the unmapped rows fill both fields with 0.
    int32_t lower_x;
    int32_t lower_y;
};

} // namespace

void self_check_audio_requests(void (*music)(int32_t track), void (*effect)(int32_t id))
{
    for (const CoRecord& co : co_tables.gCoTable)
        music(co.theme_song);
    for (const int32_t track : kExtrasTracks)
        music(track);
    for (uint32_t type = kTypeFoot; type <= kTypeSpecial; ++type)
        for (uint32_t cue = 0; cue < kExtrasCues; ++cue) {
            const uint32_t id = port_unit_audio_sound(type, cue);
            // Not every type and cue pair has a sound, and the "none" id must not reach the
            // callback as a request.
            if (id != kSoundNone)
                effect(static_cast<int32_t>(id));
        }
    for (const ExtrasEffectRun& run : kExtrasEffects)
        for (int32_t id = run.first; id <= run.last; ++id)
            effect(id);
}

bool self_check_audio_finish()
{
    if (port_sdl_using_driver() == 0) {
        std::fputs("SDAT audio driver unavailable\n", stderr);
        return false;
    }
    if (port_sdl_driver_missing() != 0) {
        std::fputs("SDAT audio smoke found unresolved requests\n", stderr);
        return false;
    }
    // Tested last, since resolved requests alone do not prove that the callback mixed anything
    // audible.
    const uint32_t output = port_sdl_audio_output();
    if (output == 0) {
        std::fputs("Audio smoke produced no nonzero mixed samples\n", stderr);
        return false;
    }
    std::printf("PASS: SDAT driver resolves all CO themes and unit/power audio requests\n");
    std::printf("PASS: SDL audio callback mixed %u nonzero samples (%u while effects active)\n",
        static_cast<unsigned>(output), static_cast<unsigned>(port_sdl_effect_output()));
    return true;
}

bool self_check_display_finish()
{
    const ScreenGeometry& geometry = port_sdl_geometry();
    const ScreenRect lower = geometry.layout.lower;
    const bool dual = program_services().port.port_sdl_dual() != 0;
    // The corners and the centre of the lower screen, the points just beside it, and the upper screen's centre (in
    // the window with two screens, above it with one).
    const ScreenRect upper = geometry.layout.upper;
    // Rectangles end before x + w and y + h: with y 192 and h 192 the last row is 383, so y + h =
    // 384 is already outside.
    const ExtrasPoint points[] = {
        { lower.x, lower.y, true, 0, 0 },
        { lower.x + lower.w - 1, lower.y + lower.h - 1, true, kScreenWidth - 1, kScreenHeight - 1 },
        { lower.x + lower.w / 2, lower.y + lower.h / 2, true, kScreenWidth / 2, kScreenHeight / 2 },
        { lower.x - 1, lower.y, false, 0, 0 },
        { lower.x, lower.y + lower.h, false, 0, 0 },
        { upper.x + upper.w / 2, upper.y + upper.h / 2, false, 0, 0 },
    };
    for (const ExtrasPoint& point : points) {
        // The mapping call rewrites its arguments in place, so it gets copies and the table's
        // point stays available for the comparison and the failure line.
        int32_t x = point.x;
        int32_t y = point.y;
        const bool mapped = port_sdl_bottom_point(&x, &y) != 0;
        // A point that maps to nothing must also come back with its coordinates unchanged.
        const bool right = mapped == point.mapped
            && (mapped ? x == point.lower_x && y == point.lower_y : x == point.x && y == point.y);
        if (!right) {
            std::fprintf(stderr, "Display smoke mapped window point (%d, %d) to %s (%d, %d)\n",
                static_cast<int>(point.x), static_cast<int>(point.y), mapped ? "lower-screen point" : "nothing",
                static_cast<int>(x), static_cast<int>(y));
            return false;
        }
    }
    std::printf("PASS: %s display, 256x%u, bottom-screen input coordinates\n", dual ? "dual" : "single",
        static_cast<unsigned>(geometry.bounds.h));
    return true;
}
