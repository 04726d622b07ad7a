// The binding of the intro data: the kit's whole file bound to the program's functions, map buffers and tables,
// and the refusals of commands, descriptors and files that do not fit.
#include "game/intro/intro_binding.h"
#include "game/intro/intro_data.h"
#include "game/intro/intro_state.h"
#include "game/intro/intro_task_functions.h"
#include "game/shell/base/module_resets.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/intro_data_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace intro_binding_test {
namespace {

// Loads data files written by the kit through the program's own loader and checks what ends up
// bound. Each test starts from the kit's complete data, damages it where the case calls for it,
// and passes the bytes to load, which writes them into the folder named by KEST_DATA before
// calling B_LoadIntroData. The results are then read back through the lookup functions and the
// shared binding state. Because that state outlives a single load, the modules must be reset
// between loads whose results are to be told apart.
class IntroBindingTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    int load(const kit::Bytes& file)
    {
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns int.
        EXPECT_TRUE(kit::write_file(dir_ / kIntroDataFile, file));
        return B_LoadIntroData();
    }

    // A bound command holds the address of a program function as a 64-bit number, so expected
    // functions are widened the same way before comparing.
    static uint64_t native(IntroTaskFunction function) { return reinterpret_cast<uintptr_t>(function); }

    kit::TempDir dir_ { "intro-binding" };
    // Declared after dir_ because its initialiser reads that folder's path; members are built in
    // declaration order.
    kit::ScopedEnv data_ { "KEST_DATA", dir_.path().c_str() };
};

TEST_F(IntroBindingTest, TheKitsFileBindsEveryScriptGroupNameAndTable)
{
    kit::IntroDataBuilder data = kit::intro_runtime_data();
    const kit::Bytes file = data.bytes();
    // 116 items of the runtime and the 4 main-program items.
    EXPECT_EQ(file[4] | file[5] << 8, 120);
    ASSERT_EQ(load(file), 1);

    const IntroCommand* script = intro_script(0x022be518);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script[0].type, 4);
    EXPECT_EQ(script[0].value, native(B_func_ov004_022b738c));
    EXPECT_EQ(script[1].value, native(B_Ov004_InitTween));
    EXPECT_EQ(script[2].type, 3);
    EXPECT_EQ(script[2].value, native(B_Ov004_EaseValueOutAndBack));
    EXPECT_EQ(script[3].type, 0);
    const IntroCommand* entry = intro_script(kIntroEntryScriptKey);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry[3].value, native(B_Ov004Task_QueueSpiralSprite));
    EXPECT_EQ(entry[4].type, 16);
    EXPECT_EQ(intro_script(0x022be3b8), nullptr); // no script has this key

    const IntroLayer* group = intro_layer_group(0x022be8b8);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group[0].kind, 2);
    EXPECT_EQ(group[2].map, intro_binding_state.B_data_02179b08);
    EXPECT_EQ(group[3].character_base, 0x4000u + 0x4000u * 3); // the kit's group 1 starts at 16 KiB
    EXPECT_EQ(group[3].screen_size, 1);

    EXPECT_STREQ(intro_name(0x022bde84), "res_wall_sereth");
    EXPECT_STREQ(intro_name(0x022bdd3c), "r10");
    EXPECT_EQ(intro_map_sizes.intro_text_map_sizes[1], 0x1000u); // the kit's 0x800 steps
    EXPECT_EQ(intro_map_sizes.intro_affine_map_sizes[3], 0x800u);
    // Entry row 5: selector 1, W1 40 + 8 * 5, W2 150, T1 15, T2 30, T3 8, T4 24.
    const int32_t row5[kIntroEntryColumns] = { 1, 80, 150, 15, 30, 8, 24 };
    for (uint32_t column = 0; column < kIntroEntryColumns; ++column)
        EXPECT_EQ(intro_binding_state.intro_entry_table[5][column], row5[column]) << column;
}

TEST_F(IntroBindingTest, CommandsAndDescriptorsThatDoNotFitTheirPlaceRefuseTheFile)
{
    struct Case {
        const char* name;
        std::function<void(kit::IntroDataBuilder&)> damage;
        int expected;
    };
    // Overwrites payload bytes in place, so the record keeps its length and only its content can
    // cause a refusal. The caller must keep at plus the new bytes inside the payload.
    auto put = [](kit::IntroDataBuilder& data, uint32_t key, uint32_t at, const kit::Bytes& bytes) {
        kit::Bytes* payload = data.find(key);
        ASSERT_NE(payload, nullptr);
        std::copy(bytes.begin(), bytes.end(), payload->begin() + at);
    };
    // Offsets follow the file's layouts: a command takes 8 bytes, so 24 is the fourth command and
    // 16 the third; a layer descriptor takes 20, so 20 + 1 is the background of descriptor 1 and
    // 60 + 16 the screen size of descriptor 3.
    const Case cases[] = {
        { "ClosingNop", [&](auto& d) { put(d, 0x022bdf98, 24, kit::intro_command(1, 0, 0)); }, 0 },
        { "ClosingPark", [&](auto& d) { put(d, 0x022bdf98, 24, kit::intro_command(16, 0, 0)); }, 1 },
        { "EntryNopAccepted", [&](auto& d) { put(d, 0x022be818, 8, kit::intro_command(1, 0, 0)); }, 1 },
        { "EntryNegativeWait", [&](auto& d) { put(d, 0x022be818, 8, kit::intro_command(14, -1, 0)); }, 0 },
        // The per-frame function of 0x022bdfb8 is 0x022b18ac; a file naming another address is refused.
        { "OtherAddress", [&](auto& d) { put(d, 0x022bdfb8, 16, kit::intro_command(3, 0, 0x022b18b0)); }, 0 },
        { "TypeFive", [&](auto& d) { put(d, 0x022bdfb8, 16, kit::intro_command(5, 0, 0x022b18ac)); }, 0 },
        { "Background4", [&](auto& d) { put(d, 0x022be908, 20 + 1, { 4 }); }, 0 },
        { "ScreenSize4", [&](auto& d) { put(d, 0x022be958, 60 + 16, { 4 }); }, 0 },
        // Descriptor 1 must name 0x02178b08.
        { "MapAddress",
            [&](auto& d) {
                // The bytes are little-endian 0x02177b08, which is 0x1000 below the address
                // descriptor 1 has to name.
                put(d, 0x022be868, 20 + 12, { 0x08, 0x7b, 0x17, 0x02 });
            },
            0 },
        { "NameWithoutZero",
            [&](auto& d) {
                put(d, 0x022bdd48, 0, { 'a', 'b', 'c', 'd' });
            },
            0 },
    };
    for (const Case& c : cases) {
        // SetUp runs once per test, not per case. Without this reset, a script bound by an
        // accepted case would still be found after the next refusal.
        port_reset_modules();
        kit::IntroDataBuilder data = kit::intro_runtime_data();
        c.damage(data);
        EXPECT_EQ(load(data.bytes()), c.expected) << c.name;
        // The same script is looked up in each case, including those that damage another record,
        // because one bad record must leave the whole file unbound.
        EXPECT_EQ(intro_script(0x022bdf98) != nullptr, c.expected == 1) << c.name;
    }

    // One byte after the last record, and no file at all.
    kit::Bytes trailing = kit::intro_runtime_data().bytes();
    trailing.push_back(0);
    EXPECT_EQ(load(trailing), 0);
    std::filesystem::remove(dir_ / kIntroDataFile);
    // Calls the loader directly, since load would write the file again.
    EXPECT_EQ(B_LoadIntroData(), 0);
}

} // namespace
} // namespace intro_binding_test
