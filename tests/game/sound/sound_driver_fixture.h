// Shared set-up of the sound driver tests: a pack built by the fixture kit, opened in memory, and a fatal stop that
// throws instead of ending the test program.
#pragma once

#include "game/shell/base/module_resets.h"
#include "game/sound/driver_pack.h"
#include "game/sound/snd7_engine.h"
#include "tools/fixture_kit/sound_seq_writer.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

// What the fatal stop would print.
struct DriverStopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void throw_driver_stop(const char* message)
{
    throw DriverStopped(message);
}

class SoundDriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        snd7_set_stop_hook(throw_driver_stop);
    }
    void TearDown() override
    {
        kest_driver_close();
        snd7_set_stop_hook(nullptr);
        port_reset_modules();
    }

    // Opens the pack built so far; the driver has run its first sound-thread pass.
    void open_pack() { ASSERT_EQ(kest_driver_open_bytes(packBytes().data(), packBytes().size()), 1); }
    const kit::Bytes& packBytes()
    {
        bytes = pack.bytes();
        return bytes;
    }

    // Native pointer of a handheld address of the open pack's image.
    static uint8_t* memory(uint32_t address) { return const_cast<uint8_t*>(sample_memory(address)); }
    // A u32 or s16 of the shared work area.
    static uint32_t shared32(uint32_t offset) { return snd7_shared_read32(offset); }
    static int16_t shared16(uint32_t offset) { return static_cast<int16_t>(snd7_shared_read16(offset)); }

    kit::SoundPackBuilder pack;
    kit::Bytes bytes;
};
