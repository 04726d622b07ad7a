// Helpers of the SDL layer's tests: a real SDL2 runtime is needed by some tests. On Linux it is always installed
// (libsdl2-2.0-0); the Windows build copies SDL2.dll beside its test programs when it could build one.
#pragma once

#include "game/port/sdl_audio.h"
#include "game/port/sdl_window.h"
#include "platform/dynlib.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <string>

namespace sdltest {

// 1 when the SDL2 runtime the layer loads is present.
inline bool sdl_runtime_present()
{
#if defined(_WIN32)
    void* library = platform::dynlib_open("SDL2.dll");
#else
    void* library = platform::dynlib_open("libSDL2-2.0.so.0");
#endif
    platform::dynlib_close(library);
    return library != nullptr;
}

// Returns every setting of the layer to its start: closed, two screens, SDL's own clock and library, the game's
// sound driver.
inline void reset_layer()
{
    port_sdl_close();
    port_sdl_display_mode(1);
    port_sdl_set_clock(nullptr);
    port_sdl_library_override(nullptr);
    port_sdl_set_sound_services(nullptr);
}

// A test that starts and ends with the layer reset.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override { reset_layer(); }
    void TearDown() override { reset_layer(); }
};

// The same for a table of cases.
template <typename Case> class LayerCaseTest : public LayerTest, public kest_test::TableRow<Case> {
};

// The name of a table case: its `name` field.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

} // namespace sdltest

// Skips the test, with the reason, only in a Windows build configured without SDL2.dll (no SDL2 source package was
// at hand); on Linux, and in a Windows build that copies SDL2.dll beside its test programs, a missing runtime fails
// the test.
#if defined(_WIN32) && !defined(KEST_SDL2_BESIDE)
#define KEST_REQUIRE_SDL()                                                                                             \
    do {                                                                                                               \
        if (!sdltest::sdl_runtime_present())                                                                           \
            GTEST_SKIP() << "SDL2.dll is not beside the test program (the build was configured without it)";           \
    } while (0)
#elif defined(_WIN32)
#define KEST_REQUIRE_SDL() ASSERT_TRUE(sdltest::sdl_runtime_present()) << "SDL2.dll cannot be loaded"
#else
#define KEST_REQUIRE_SDL() ASSERT_TRUE(sdltest::sdl_runtime_present()) << "libSDL2-2.0.so.0 cannot be loaded"
#endif
