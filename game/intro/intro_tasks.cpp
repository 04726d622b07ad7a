/*
 * Runs the intro's tasks from a fixed pool, where an entry follows a command script, calls an
 * update function each pass, or fades a screen's brightness or palette. Creating a scripted task
 * runs its script at once, until it waits, sets an update function or ends; run_nodes then carries
 * the tasks of one group on, pass by pass. An update function gives control back to the script
 * through B_Task_ResumeScript. One control task lives outside the pool and reports through a done
 * flag instead. The work pointer is copied into a task when it is taken, so it has to be set
 * first.
 */
#include "game/intro/intro_tasks.h"

#include "game/intro/boot_scenes.h"
#include "game/intro/intro_errors.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"

#include <algorithm>
#include <cstring>
#include <functional>

IntroTasksState intro_tasks;

namespace {

// Script command types.
enum IntroOpcode : int16_t {
    kIntroOpEnd = 0,
    kIntroOpNop = 1,
    kIntroOpCall = 2,
    kIntroOpUpdate = 3,
    kIntroOpCleanUp = 4,
    kIntroOpWait = 14,
    kIntroOpPark = 16,
};
// A wait that lasts until the task is destroyed.
constexpr int32_t kIntroWaitForever = -1;
// Brightness and palette darkness limits, the bytes of a bank of 16 colours.
constexpr int32_t kIntroFadeFull = 16;
constexpr uint32_t kIntroBankBytes = 32;
constexpr int32_t kIntroEaseLinear = 0;

// The pool's control. port_intro_tasks_clear and port_intro_tasks_reset write the members one by one, so that the
// pool is written only when a node was taken.
struct IntroTaskControlState {
    // A node was taken since the pool was last cleared. The pool (about 180 KiB) is cleared only then, so that a
    // run that never plays the intro (a battle's shut-down clears the pool too) does not write its pages.
    bool nodes_taken = false;
    // The control task of the scene, its done flag, the work pointer of new tasks and the creation counter.
    IntroTask intro_main_task = {};
    uint32_t intro_main_done = 0;
    void* intro_work = nullptr;
    uint32_t intro_node_serial = 0;
};
IntroTaskControlState task_control;

bool intro_in_pool(const IntroTask* task)
{
    // std::less orders pointers into unrelated objects, which the built-in comparison leaves
    // unspecified; the control task is such a pointer.
    const std::less<const IntroTask*> before;
    return !before(task, intro_tasks.intro_nodes) && before(task, intro_tasks.intro_nodes + kIntroTaskCount);
}

IntroTaskFunction intro_function(const IntroCommand& command)
{
    // The value word must already hold a function address callable here when the command runs.
    return reinterpret_cast<IntroTaskFunction>(static_cast<uintptr_t>(command.value));
}

// A fresh pool entry in `group`, or nullptr with the exhaustion latched.
IntroTask* intro_take(const IntroCommand* script, uint32_t group)
{
    for (IntroTask& task : intro_tasks.intro_nodes) {
        if (task.active != 0)
            continue;
        // The wipe leaves wait, update, cleanup and the fade fields at zero, so a new entry is a
        // plain script task on screen 0 until its creator writes more.
        std::memset(&task, 0, sizeof(task));
        task_control.nodes_taken = true;
        task.active = 1;
        task.created = intro_tasks.intro_ticks;
        task.group = group;
        // Counting up first makes 1 the first serial. A reused entry gets a new number, by which
        // run_nodes tells it from its former occupant.
        task.serial = ++task_control.intro_node_serial;
        task.work = task_control.intro_work;
        task.script = script;
        return &task;
    }
    port_fault_keep(intro_fault(), "Intro task pool exhausted");
    return nullptr;
}

IntroTask* intro_brightness_fade(int32_t to, int32_t duration)
{
    IntroTask* task = intro_take(nullptr, kIntroGroupFades);
    if (task == nullptr)
        return &intro_tasks.intro_nodes[kIntroTaskCount - 1];
    task->fade_kind = kIntroFadeBrightness;
    task->fade_from = 0;
    task->fade_to = to;
    task->fade_duration = duration;
    return task;
}

// One pass of a fade task: the value of its counter applied, then the counter advanced or the task ended.
void intro_run_fade(IntroTask& task)
{
    const int32_t value
        = Math_Ease(kIntroEaseLinear, task.fade_from, task.fade_to, task.fade_counter, task.fade_duration);
    const auto screen = static_cast<uint32_t>(std::clamp(task.fade_target, 0, 1));
    if (task.fade_kind == kIntroFadeBrightness) {
        intro_video.intro_gfx[screen].brightness = static_cast<int8_t>(value);
    } else if (task.fade_count > 0) {
        // The undarkened colours are copied in again on every pass, so that each darkening starts
        // from the source and does not add to the last one.
        std::memcpy(&intro_video.intro_pal[screen][task.fade_first * kIntroBankBytes], task.fade_source,
            static_cast<size_t>(task.fade_count) * kIntroBankBytes);
        Palette_Darken(intro_video.intro_pal[screen], task.fade_first, task.fade_count, value);
    }
    if (task.fade_counter < task.fade_duration)
        ++task.fade_counter;
    else
        B_Task_Destroy(&task);
}

} // namespace

IntroTask* B_Task_Create(const IntroCommand* script, uint32_t group)
{
    IntroTask* task = intro_take(script, group);
    if (task == nullptr)
        return &intro_tasks.intro_nodes[kIntroTaskCount - 1];
    // A null script leaves the entry idle, for the caller to give it an update function.
    if (script != nullptr)
        run_script(task);
    return task;
}

void B_Task_Destroy(IntroTask* task)
{
    if (task == nullptr)
        return;
    if (!intro_in_pool(task)) {
        port_fault_keep(intro_fault(), "Unknown intro task destroy");
        return;
    }
    if (task->active == 0)
        return;
    // Cleared before the clean-up runs, so that a clean-up function which destroys its own task
    // again returns early instead of recursing.
    task->active = 0;
    if (task->cleanup != nullptr)
        task->cleanup(task);
}

void B_Task_ResumeScript(IntroTask* task)
{
    if (task == &task_control.intro_main_task) {
        task_control.intro_main_done = 1;
        return;
    }
    if (!intro_in_pool(task)) {
        port_fault_keep(intro_fault(), "Unknown intro task resume");
        return;
    }
    // The script pointer already stands behind the command that set the update function, so the
    // script goes on from there when run_nodes next reaches the task.
    task->update = nullptr;
}

IntroTask* B_func_020fccd8(void*, int32_t duration)
{
    return intro_brightness_fade(kIntroFadeFull, duration);
}

IntroTask* B_BrightnessFade_StartOutBlackScreen0(void*, int32_t duration)
{
    return intro_brightness_fade(-kIntroFadeFull, duration);
}

IntroTask* B_PaletteFade_StartFromBlack(void*, const void* source, int32_t duration, int32_t first, int32_t count)
{
    IntroTask* task = intro_take(nullptr, kIntroGroupFades);
    if (task == nullptr)
        return &intro_tasks.intro_nodes[kIntroTaskCount - 1];
    task->fade_kind = kIntroFadePalette;
    task->fade_from = kIntroFadeFull;
    task->fade_to = 0;
    task->fade_duration = duration;
    if (first < 0 || count < 0 || first + count > static_cast<int32_t>(kIntroFadeBanks) || source == nullptr) {
        port_fault_keep(intro_fault(), "Intro palette fade range");
        // The bank count is still 0 here, so the fade writes no colours but lasts its full
        // duration and then ends as usual.
        return task;
    }
    task->fade_first = first;
    task->fade_count = count;
    // The task keeps its own copy of the colours; the caller's buffer need not outlive this call.
    std::memcpy(task->fade_source, source, static_cast<size_t>(count) * kIntroBankBytes);
    return task;
}

void run_script(IntroTask* task)
{
    if (task == nullptr || task->active == 0 || task->script == nullptr)
        return;
    uint32_t budget = kIntroScriptBudget;
    while (task->update == nullptr && task->wait == 0) {
        // Tested before a command is read, so a script stopped here loses none and continues on
        // the next pass with a fresh budget.
        if (budget == 0) {
            port_fault_keep(intro_fault(), "Intro script command budget exhausted");
            return;
        }
        --budget;
        // The pointer moves on before the command acts, so a later resume, or the pass after an
        // unsupported type, starts at the following command.
        const IntroCommand command = *task->script++;
        switch (command.type) {
        case kIntroOpEnd:
            B_Task_Destroy(task);
            // The entry can still be active if its clean-up function created a task that took the
            // same slot; the loop then works on the new occupant's fields.
            if (task->active == 0)
                return;
            break;
        case kIntroOpNop: break;
        case kIntroOpCall:
            intro_function(command)(task);
            if (task->active == 0)
                return;
            break;
        case kIntroOpUpdate: task->update = intro_function(command); break;
        case kIntroOpCleanUp: task->cleanup = intro_function(command); break;
        // A wait of 3 uses up three passes in run_nodes, and the script goes on in the fourth. A
        // wait of 0 does not stop the loop.
        case kIntroOpWait: task->wait = command.argument; break;
        case kIntroOpPark: task->wait = kIntroWaitForever; break;
        default: port_fault_keep(intro_fault(), "Unsupported original intro opcode"); return;
        }
    }
}

void run_nodes(uint32_t group)
{
    // The pass's tasks in serial order, each with the serial it had when the pass began.
    struct Entry {
        IntroTask* task;
        uint32_t serial;
    };
    Entry order[kIntroTaskCount];
    uint32_t count = 0;
    for (IntroTask& task : intro_tasks.intro_nodes)
        if (task.active != 0 && task.group == group)
            order[count++] = { &task, task.serial };
    // Slots are reused in any order, so the pool's order is not the order of creation: a task in
    // slot 0 with serial 9 runs after one in slot 5 with serial 6.
    std::sort(order, order + count, [](const Entry& a, const Entry& b) { return a.serial < b.serial; });
    for (uint32_t i = 0; i < count; ++i) {
        IntroTask& task = *order[i].task;
        // An earlier task of this pass may have destroyed this one, or its slot may have been
        // taken again. A task created during the pass is not in the list and first runs in the
        // next one.
        if (task.active == 0 || task.serial != order[i].serial)
            continue;
        if (task.fade_kind != kIntroFadeNone) {
            intro_run_fade(task);
            continue;
        }
        if (task.wait != 0) {
            if (task.wait != kIntroWaitForever)
                --task.wait;
            continue;
        }
        if (task.update == nullptr)
            run_script(&task);
        // An update function set by the script just above gets its first call in this same pass.
        if (task.active != 0 && task.update != nullptr)
            task.update(&task);
    }
}

IntroTask* port_intro_tasks_main()
{
    return &task_control.intro_main_task;
}

uint32_t port_intro_tasks_main_done()
{
    return task_control.intro_main_done;
}

void port_intro_tasks_set_work(void* work)
{
    task_control.intro_work = work;
}

void port_intro_tasks_main_reset()
{
    std::memset(&task_control.intro_main_task, 0, sizeof(task_control.intro_main_task));
    task_control.intro_main_task.work = task_control.intro_work;
    task_control.intro_main_done = 0;
}

void port_intro_tasks_clear()
{
    // Entries are wiped without calling their clean-up functions, and the serial counter keeps
    // rising.
    if (task_control.nodes_taken)
        std::memset(intro_tasks.intro_nodes, 0, sizeof(intro_tasks.intro_nodes));
    task_control.nodes_taken = false;
    std::memset(&task_control.intro_main_task, 0, sizeof(task_control.intro_main_task));
    task_control.intro_main_task.work = task_control.intro_work;
    task_control.intro_main_done = 0;
}

void port_intro_tasks_reset()
{
    // Must come before the clear, which copies the work pointer into the control task.
    task_control.intro_work = nullptr;
    port_intro_tasks_clear();
    task_control.intro_node_serial = 0;
    intro_tasks.intro_ticks = 0;
}

KEST_MODULE_RESET(Subsystem, port_intro_tasks_reset)
