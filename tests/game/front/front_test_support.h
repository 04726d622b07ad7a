// The front end's test fixture: the rules tests' prepared data and ROM tree with the kit's front-end art written
// into it once per test program, the front end's hooks bound to the key state and to recorders of the sounds and
// to a scripted boot sequence, and a fresh state machine for each test.
#pragma once

#include "game/front/front_hooks.h"
#include "game/shell/base/fault_latch.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace front_test {

// The scripted boot sequence: how many steps it still runs (0: not running), whether the player skipped it, and
// whether it can begin or fails at a step.
struct BootScript {
    uint32_t steps_left = 0;
    int skipped = 0;
    int begin_fails = 0;
    uint32_t fail_at_step = 0; // the step (from 1) that fails, 0 for none
    uint32_t steps = 0; // port_boot_sequence_step calls
    uint32_t closes = 0; // port_boot_sequence_close calls
    uint32_t begins = 0; // port_boot_sequence_begin calls
    uint32_t runs_on_begin = 0; // steps a begin starts
    std::vector<uint16_t> inputs; // the keys handed to it (0x8000 for a tap)
};

extern BootScript boot;
// The sound effects asked for.
extern std::vector<uint32_t> effects;

// The ROM tree's root (KEST_FILES) with the front-end art, written on first use.
const std::string& rom_root();

// The controls palette (the common control tiles' and touch icons' palette) set for one scope to seven known colours:
// entry n (1..7) draws as kControlsColours[n]; the loaded palette comes back at the end.
inline constexpr uint32_t kControlsColours[8]
    = { 0, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu };
class ControlsPaletteScope {
public:
    ControlsPaletteScope();
    ~ControlsPaletteScope();
    ControlsPaletteScope(const ControlsPaletteScope&) = delete;
    ControlsPaletteScope& operator=(const ControlsPaletteScope&) = delete;

private:
    uint8_t kept_[32] {};
};

class Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // port_front_init on the fixture tree with the boot sequence off, asserting success.
    void open_front(int dual = 1);
    // One front-end frame of the main loop: input with `keys`, then both screens drawn.
    int32_t frame(uint16_t keys = 0);

    FaultLatch latch_ {};
    std::vector<uint32_t> lower_ = std::vector<uint32_t>(256 * 192);
    std::vector<uint32_t> upper_ = std::vector<uint32_t>(256 * 192);
};

} // namespace front_test
