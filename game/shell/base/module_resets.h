// The registry of module resets.
//
// Every module with state registers, next to that state, the one function that returns it to how the program
// starts (KEST_MODULE_RESET in the module's .cpp). Tests and the program's own reset points then run them all
// through port_reset_modules instead of naming them one by one. A module's registration lives in the same object
// file as its state, so a program that links the module gets its reset and one that does not link it has nothing to
// reset. Where the game's own flow resets particular modules at a particular point, it still calls them by name.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

// The layer of a module, the ordering key of its reset. Resets run from the program down to the base layer, so that
// a module is reset before the services it uses (the memory registry last).
enum class ResetLayer : uint8_t {
    Program, // start-up, main loop, the binding of services
    Subsystem, // battle view, computer player, effects, front end, modes, saves, campaign, SDL layer
    Rules, // the battle model
    Data, // loaders of prepared data and the tables they fill
    Runtime, // files, settings, tasks, screen contexts, video hardware model
    Base, // fault latch and diagnostic log, arithmetic, input state
    Memory, // the memory registry, reset last: every other module is done with its blocks by then
};

// One registered reset; kept in run order (layer, then name).
struct ModuleReset {
    const char* name; // the reset function's name
    ResetLayer layer; // ordering key
    void (*reset)(); // the reset itself
    ModuleReset* next; // the next in run order, nullptr after the last
};

// Registers a reset during static initialisation; use it through KEST_MODULE_RESET.
class ModuleResetRegistration {
public:
    ModuleResetRegistration(const char* name, ResetLayer layer, void (*reset)());
    ModuleResetRegistration(const ModuleResetRegistration&) = delete;
    ModuleResetRegistration& operator=(const ModuleResetRegistration&) = delete;

private:
    ModuleReset entry_;
};

// Registers `function` (a void() reset of this module) in `layer` (a ResetLayer enumerator). Write it once, in the
// .cpp that holds the module's state, at namespace scope.
#define KEST_MODULE_RESET(layer, function)                                                                             \
    namespace {                                                                                                        \
    ModuleResetRegistration kModuleReset_##function { #function, ResetLayer::layer, &function };                       \
    }

// Returns a state record to its defaults in place: the same as `record = Record {}`, without a temporary copy of the
// record on the stack (some records hold several screen-sized pictures).
template <class Record> void reset_record(Record& record)
{
    static_assert(std::is_trivially_destructible_v<Record> && std::is_trivially_copyable_v<Record>);
    ::new (static_cast<void*>(&record)) Record();
}

// Runs every registered reset in run order.
void port_reset_modules();
// Runs every registered reset but those of the data layer, so that loaded prepared data stays loaded.
void port_reset_modules_keeping_data();
// Runs the registered resets of the data layer alone: every prepared-data table is loaded again on its next use.
void port_reset_data_modules();
// The first registered reset in run order (follow `next`), nullptr when none is registered.
const ModuleReset* port_module_resets();
