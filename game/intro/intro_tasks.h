// The intro's own cooperative tasks: a pool of 160 tasks, each running a script of 16-byte commands, with
// per-frame update and clean-up functions, waits, brightness and palette fades, run in two passes a frame (groups 0
// and 5) in creation order. Separate from the game's task runtime, which it does not touch.
//
// Script commands: 0 end (destroys the task), 1 nothing, 2 call a function, 3 set the update function (the script
// pauses until it is cleared), 4 set the clean-up function, 14 wait `argument` frames, 16 wait until destroyed. A
// task runs at most 64 commands at a time. Failures go to the intro runtime's fault latch (intro_errors.h).
#pragma once

#include "game/intro/intro_data.h"

#include <cstdint>

// Tasks in the pool, commands a task may run at a time, palette banks a fade may hold.
inline constexpr uint32_t kIntroTaskCount = 160;
inline constexpr uint32_t kIntroScriptBudget = 64;
inline constexpr uint32_t kIntroFadeBanks = 32;
// The two passes of a frame.
inline constexpr uint32_t kIntroGroupFirst = 0;
inline constexpr uint32_t kIntroGroupFades = 5;

// One native script command.
struct IntroCommand {
    int16_t type;
    int16_t argument;
    uint64_t value; // the raw value, or the native function for types 2 to 4
};

// Fade kinds.
enum IntroFadeKind : uint32_t { kIntroFadeNone = 0, kIntroFadeBrightness = 1, kIntroFadePalette = 2 };

// One task. The handheld-layout fields are those the intro's task functions read and write.
struct IntroTask {
    void* work; // the intro state record
    int32_t slot; // the slot index in the state record
    int32_t step; // the step state
    int32_t selector;
    int32_t counter;
    int32_t duration;
    int32_t words[8]; // timing and value words
    const IntroCommand* script; // the next command
    IntroTaskFunction update; // called once a frame while set
    IntroTaskFunction cleanup; // called when the task is destroyed
    uint32_t active;
    uint32_t created; // the frame clock at creation
    int32_t wait; // frames before the script goes on; -1 for ever
    uint32_t group; // kIntroGroupFirst or kIntroGroupFades
    uint32_t serial; // creation number: the run order within a group
    uint32_t fade_kind;
    int32_t fade_target; // screen index
    int32_t fade_from, fade_to;
    int32_t fade_counter, fade_duration;
    int32_t fade_first, fade_count; // palette banks
    uint8_t fade_source[kIntroFadeBanks * 32];
};

// The pool and the frame clock. The fades write the screens' brightness and palettes of intro_video.h.
struct IntroTasksState {
    IntroTask intro_nodes[kIntroTaskCount] = {};
    uint32_t intro_ticks = 0;
};
extern IntroTasksState intro_tasks;

// Takes the first inactive entry (zeroed, active, the group, the next serial, `work`, the script) and runs its
// script once at once. With all 160 active: "Intro task pool exhausted" and the last entry unchanged.
IntroTask* B_Task_Create(const IntroCommand* script, uint32_t group);
// Destroys a pool task (its clean-up function runs); another pointer: "Unknown intro task destroy"; null: nothing.
void B_Task_Destroy(IntroTask* task);
// Clears a pool task's update function so that its script goes on at its next run; the control task `main`
// (port_intro_tasks_main) sets the scene's done flag; another pointer: "Unknown intro task resume".
void B_Task_ResumeScript(IntroTask* task);
// Brightness fades of screen 0 over `duration` frames from 0 to 16 (white) or to -16 (black), in group 5.
IntroTask* B_func_020fccd8(void* ignored, int32_t duration);
IntroTask* B_BrightnessFade_StartOutBlackScreen0(void* ignored, int32_t duration);
// A palette fade of screen 0's banks first .. first + count - 1 from darkness 16 to 0 with `count` banks of
// `source`; a range outside 0..32: "Intro palette fade range" (the task runs without source data).
IntroTask* B_PaletteFade_StartFromBlack(
    void* ignored, const void* source, int32_t duration, int32_t first, int32_t count);

// Runs a task's script until it sets an update function or waits, ends, or spends its budget.
void run_script(IntroTask* task);
// One pass over the active tasks of `group` in serial order.
void run_nodes(uint32_t group);

// The control task of the scene and its done flag (set by resuming it).
IntroTask* port_intro_tasks_main();
uint32_t port_intro_tasks_main_done();
// Sets the work pointer that new tasks get.
void port_intro_tasks_set_work(void* work);
// A fresh control task (work pointer kept) and its done flag cleared.
void port_intro_tasks_main_reset();
// Clears the pool and the control task (the serial counter goes on).
void port_intro_tasks_clear();
// Returns the module to its state at program start.
void port_intro_tasks_reset();
