// The intro's task pool and script interpreter: the command budget, waits, fades, the pool's limit and the order
// of a pass.
#include "game/intro/intro_errors.h"
#include "game/intro/intro_tasks.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/module_resets.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace intro_tasks_test {
namespace {

// What the test functions saw, in order.
std::vector<std::string> tasks_log;
// A task the next call of tasks_destroy_other destroys.
IntroTask* tasks_victim = nullptr;

void tasks_record(IntroTask*)
{
    tasks_log.push_back("call");
}

void tasks_update(IntroTask* task)
{
    tasks_log.push_back("update " + std::to_string(task->serial));
}

void tasks_cleanup(IntroTask*)
{
    tasks_log.push_back("cleanup");
}

void tasks_destroy_other(IntroTask*)
{
    B_Task_Destroy(tasks_victim);
}

IntroCommand op(int16_t type, int16_t argument = 0, IntroTaskFunction function = nullptr)
{
    return { type, argument, function != nullptr ? reinterpret_cast<uintptr_t>(function) : 0u };
}

class IntroTasksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        tasks_log.clear();
        tasks_victim = nullptr;
    }
    void TearDown() override { port_reset_modules(); }
};

TEST_F(IntroTasksTest, AScriptMayRun64CommandsAtATime)
{
    struct Case {
        int nops;
        const char* error;
    };
    // 63 nops and the update command are 64 commands; 64 nops leave none for it.
    const Case cases[] = { { 63, "" }, { 64, "Intro script command budget exhausted" } };
    for (const Case& c : cases) {
        SetUp();
        std::vector<IntroCommand> script(static_cast<size_t>(c.nops), op(1));
        script.push_back(op(3, 0, &tasks_update));
        B_Task_Create(script.data(), kIntroGroupFirst);
        EXPECT_STREQ(port_fault_text(intro_fault()), c.error) << c.nops;
    }
}

TEST_F(IntroTasksTest, AWaitOfThreeGoesOnAtTheFourthPass)
{
    const IntroCommand script[] = { op(14, 3), op(2, 0, &tasks_record), op(16) };
    IntroTask* task = B_Task_Create(script, kIntroGroupFirst);
    for (int pass = 1; pass <= 3; ++pass) {
        run_nodes(kIntroGroupFirst);
        EXPECT_TRUE(tasks_log.empty()) << pass;
    }
    run_nodes(kIntroGroupFirst);
    EXPECT_EQ(tasks_log, std::vector<std::string>({ "call" }));
    // Parked for ever: still active, never running again.
    run_nodes(kIntroGroupFirst);
    EXPECT_EQ(task->active, 1u);
    EXPECT_EQ(tasks_log.size(), 1u);
}

TEST_F(IntroTasksTest, AFadeOfTenFramesWritesElevenValues)
{
    IntroTask* fade = B_func_020fccd8(nullptr, 10);
    std::vector<int> values;
    for (int pass = 0; pass < 12 && fade->active != 0; ++pass) {
        run_nodes(kIntroGroupFades);
        values.push_back(intro_video.intro_gfx[0].brightness);
    }
    // 16 x k / 10 truncated for k = 0..10.
    EXPECT_EQ(values, std::vector<int>({ 0, 1, 3, 4, 6, 8, 9, 11, 12, 14, 16 }));
    EXPECT_EQ(fade->active, 0u);
    EXPECT_TRUE(tasks_log.empty());
    // Towards black: the first value after three passes of four frames is -16 x 2 / 4 = -8.
    IntroTask* dark = B_BrightnessFade_StartOutBlackScreen0(nullptr, 4);
    for (int pass = 0; pass < 3; ++pass)
        run_nodes(kIntroGroupFades);
    EXPECT_EQ(intro_video.intro_gfx[0].brightness, -8);
    EXPECT_EQ(dark->active, 1u);
}

TEST_F(IntroTasksTest, APaletteFadeDarkensItsBanksFromBlack)
{
    uint8_t source[64];
    for (uint32_t i = 0; i < 64; i += 2) {
        source[i] = 0xFF; // white: 0x7FFF
        source[i + 1] = 0x7F;
    }
    B_PaletteFade_StartFromBlack(nullptr, source, 2, 3, 2);
    run_nodes(kIntroGroupFades);
    // Darkness 16 at the start: every channel x - ((x * 32) >> 5) = 0.
    EXPECT_EQ(intro_video.intro_pal[0][3 * 32], 0);
    run_nodes(kIntroGroupFades);
    // Darkness 8: 31 - ((31 * 16) >> 5) = 16 = 0x10 per channel: 0x4210.
    EXPECT_EQ(intro_video.intro_pal[0][4 * 32 + 30] | intro_video.intro_pal[0][4 * 32 + 31] << 8, 0x4210);
    EXPECT_EQ(intro_video.intro_pal[0][5 * 32], 0); // bank 5 is not the fade's
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    B_PaletteFade_StartFromBlack(nullptr, source, 2, 31, 2);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Intro palette fade range");
}

TEST_F(IntroTasksTest, ThePoolHolds160Tasks)
{
    const IntroCommand script[] = { op(16) };
    for (uint32_t i = 0; i < kIntroTaskCount; ++i)
        B_Task_Create(script, kIntroGroupFirst);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    const uint32_t serial = intro_tasks.intro_nodes[kIntroTaskCount - 1].serial;
    IntroTask* extra = B_Task_Create(script, kIntroGroupFirst);
    EXPECT_EQ(extra, &intro_tasks.intro_nodes[kIntroTaskCount - 1]);
    EXPECT_EQ(extra->serial, serial);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Intro task pool exhausted");
}

TEST_F(IntroTasksTest, APassRunsItsTasksInCreationOrderOnly)
{
    // Task A destroys task B, created after it, in the same pass: B's clean-up runs, its update does not.
    const IntroCommand script_b[] = { op(4, 0, &tasks_cleanup), op(3, 0, &tasks_update) };
    const IntroCommand script_a[] = { op(3, 0, &tasks_destroy_other) };
    IntroTask* a = B_Task_Create(script_a, kIntroGroupFirst);
    tasks_victim = B_Task_Create(script_b, kIntroGroupFirst);
    tasks_log.clear();
    ASSERT_NE(a, tasks_victim);
    run_nodes(kIntroGroupFirst);
    EXPECT_EQ(tasks_log, std::vector<std::string>({ "cleanup" }));
    EXPECT_EQ(tasks_victim->active, 0u);

    // Unknown pointers.
    IntroTask outside {};
    B_Task_Destroy(&outside);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Unknown intro task destroy");
    intro_error_clear();
    B_Task_ResumeScript(&outside);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Unknown intro task resume");
    B_Task_ResumeScript(port_intro_tasks_main());
    EXPECT_EQ(port_intro_tasks_main_done(), 1u);
}

TEST_F(IntroTasksTest, ResumingLetsTheScriptGoOnAndAnUnknownOpcodeFails)
{
    const IntroCommand script[] = { op(3, 0, &tasks_update), op(2, 0, &tasks_record), op(0) };
    IntroTask* task = B_Task_Create(script, kIntroGroupFirst);
    run_nodes(kIntroGroupFirst);
    B_Task_ResumeScript(task);
    run_nodes(kIntroGroupFirst);
    EXPECT_EQ(tasks_log, std::vector<std::string>({ "update " + std::to_string(task->serial), "call" }));
    EXPECT_EQ(task->active, 0u);
    const IntroCommand bad[] = { op(5) };
    B_Task_Create(bad, kIntroGroupFirst);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Unsupported original intro opcode");
}

} // namespace
} // namespace intro_tasks_test
