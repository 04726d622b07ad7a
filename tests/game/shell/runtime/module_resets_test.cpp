/*
 * Checks the order in which module resets run and that a run really clears state. Five resets of
 * this program register through KEST_MODULE_RESET and append their names to the shared list behind
 * ran(), so each run leaves a readable trace. The tests compare that trace, the registry's linked
 * list, and the pins and fault latch after a reset. Tests that read the trace empty it first,
 * since it keeps growing across runs.
 */
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/pinned_values.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace module_resets_test {
namespace {

// The names of this file's resets, in the order they ran.
std::vector<std::string>& ran()
{
    // A function-local static is built on first use, so the list is ready whenever a reset first
    // runs.
    static std::vector<std::string> names;
    return names;
}

// Resets of this test program, registered out of run order and across layers.
void test_zeta_rules_reset()
{
    ran().push_back("zeta rules");
}
void test_alpha_rules_reset()
{
    ran().push_back("alpha rules");
}
void test_program_reset()
{
    ran().push_back("program");
}
void test_data_reset()
{
    ran().push_back("data");
}
void test_memory_reset()
{
    ran().push_back("memory");
}

} // namespace

KEST_MODULE_RESET(Memory, test_memory_reset)
KEST_MODULE_RESET(Rules, test_zeta_rules_reset)
KEST_MODULE_RESET(Data, test_data_reset)
KEST_MODULE_RESET(Program, test_program_reset)
KEST_MODULE_RESET(Rules, test_alpha_rules_reset)

namespace {

std::vector<const ModuleReset*> registered()
{
    std::vector<const ModuleReset*> entries;
    for (const ModuleReset* entry = port_module_resets(); entry != nullptr; entry = entry->next)
        entries.push_back(entry);
    return entries;
}

TEST(ModuleResets, RunFromTheProgramDownToTheMemoryRegistryAndByNameWithinALayer)
{
    ran().clear();
    port_reset_modules();
    EXPECT_EQ(ran(), (std::vector<std::string> { "program", "alpha rules", "zeta rules", "data", "memory" }));
}

TEST(ModuleResets, KeepingDataSkipsTheDataLayerAlone)
{
    ran().clear();
    port_reset_modules_keeping_data();
    EXPECT_EQ(ran(), (std::vector<std::string> { "program", "alpha rules", "zeta rules", "memory" }));
}

TEST(ModuleResets, ListsEachResetOnceInRunOrder)
{
    const std::vector<const ModuleReset*> entries = registered();
    // This program's own five and those of the base and runtime modules it links (a library's sources are
    // compiled in batches, so a module comes with the others of its batch).
    std::vector<std::string> names;
    for (const ModuleReset* entry : entries)
        names.push_back(entry->name);
    // The exact list, so a reset added to a linked module changes it. Names sort only within a
    // layer: Keypad_Init after port_video_reset marks the start of another one.
    EXPECT_EQ(names,
        (std::vector<std::string> { "test_program_reset", "test_alpha_rules_reset", "test_zeta_rules_reset",
            "test_data_reset", "port_file_clear_regions", "port_game_records_reset", "port_native_reading_clear",
            "port_pin_reset", "port_screen_context_reset", "port_task_runtime_reset", "port_video_reset", "Keypad_Init",
            "port_fault_latch_reset", "port_rng_reset", "port_memory_reset", "test_memory_reset" }));
    std::set<void (*)()> functions;
    for (size_t i = 0; i < entries.size(); ++i) {
        // insert answers false for a function already in the set, which catches one reset
        // registered under two entries.
        EXPECT_TRUE(functions.insert(entries[i]->reset).second) << entries[i]->name << " is registered twice";
        if (i > 0) {
            EXPECT_LE(entries[i - 1]->layer, entries[i]->layer) << entries[i]->name;
        }
    }
}

TEST(ModuleResets, ClearTheStateOfARegisteredModule)
{
    FaultLatch latch {};
    port_fault_set_current(&latch);
    const char* key = port_pin_entries().front().name;
    // Restores the built-in pins first, so `built` is the value the later reset must bring back.
    port_pin_reset();
    const std::optional<std::string> built = port_pin_text(key);
    // Picks a text that differs from the built-in one; otherwise the final comparison would pass
    // without a reset.
    const std::string changed = built == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
    ASSERT_TRUE(port_pin_set(key, changed));
    port_reset_modules();
    EXPECT_EQ(port_fault_current(), nullptr);
    EXPECT_EQ(port_pin_text(key), built);
}

} // namespace
} // namespace module_resets_test
