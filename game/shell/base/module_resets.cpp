#include "game/shell/base/module_resets.h"

#include <cstring>

namespace {

// The registered resets in run order; constant-initialised, so registrations from any object file's static
// initialisation find it ready.
ModuleReset* first = nullptr;

// True when `a` runs before `b`: lower layer value first, then by name.
bool runs_before(const ModuleReset& a, const ModuleReset& b)
{
    if (a.layer != b.layer)
        return a.layer < b.layer;
    return std::strcmp(a.name, b.name) < 0;
}

void run(bool keep_data)
{
    for (const ModuleReset* entry = first; entry != nullptr; entry = entry->next)
        if (!keep_data || entry->layer != ResetLayer::Data)
            entry->reset();
}

} // namespace

ModuleResetRegistration::ModuleResetRegistration(const char* name, ResetLayer layer, void (*reset)())
    : entry_ { name, layer, reset, nullptr }
{
    // Sorted insertion: the order of static initialisation between object files is not fixed, the run order is.
    ModuleReset** link = &first;
    while (*link != nullptr && !runs_before(entry_, **link))
        link = &(*link)->next;
    entry_.next = *link;
    *link = &entry_;
}

void port_reset_modules()
{
    run(false);
}

void port_reset_modules_keeping_data()
{
    run(true);
}

void port_reset_data_modules()
{
    for (const ModuleReset* entry = first; entry != nullptr; entry = entry->next)
        if (entry->layer == ResetLayer::Data)
            entry->reset();
}

const ModuleReset* port_module_resets()
{
    return first;
}
