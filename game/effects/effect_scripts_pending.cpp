// Replaced when the object, missile and bomb effects land: each faults with its name when a script reaches it.
#include "game/effects/effect_scripts_pending.h"

#include "game/shell/base/fault_latch.h"

#define PORT_EFFECT_PENDING_DEFINE(name)                                                                               \
    int name(TaskRecord*)                                                                                              \
    {                                                                                                                  \
        return port_missing_reached(#name);                                                                            \
    }
PORT_EFFECT_PENDING_CALLBACKS(PORT_EFFECT_PENDING_DEFINE)
#undef PORT_EFFECT_PENDING_DEFINE
