// The script callbacks of the attacks on map objects and of the missiles and bombs, declared here until those
// effects land (replaced when the object, missile and bomb effects land).
#pragma once

#include "game/shell/runtime/task_system.h"

// This one list drives both the declarations below and the definitions in
// effect_scripts_pending.cpp, so a name added here gets both. Each name may appear once, since a
// second entry would define the function twice; PortBlast_ScrollTarget therefore has a single line
// although two script slots use it. When a callback receives its real body elsewhere, its line has
// to leave the list in the same change, or the linker finds two definitions.
#define PORT_EFFECT_PENDING_CALLBACKS(X)                                                                               \
    X(PortObject_Busy)                                                                                                 \
    X(PortObject_Finish)                                                                                               \
    X(PortRetailAi_CountObjectHit)                                                                                     \
    X(PortObject_Refresh)                                                                                              \
    X(PortObject_AfterAction)                                                                                          \
    X(PortObject_Idle)                                                                                                 \
    X(PortObject_MapHitTask_ShowResult)                                                                                \
    X(PortBlast_Dim)                                                                                                   \
    X(PortBlast_Restore)                                                                                               \
    X(PortBlast_SiloMissileLaunch_Init)                                                                                \
    X(PortBlast_SiloMissileLaunch_Update)                                                                              \
    X(PortBlast_SpritesPending)                                                                                        \
    X(PortBlast_SiloMissileFall_Init)                                                                                  \
    X(PortBlast_SiloMissileFall_Update)                                                                                \
    X(PortBlast_SiloMissile_Explode)                                                                                   \
    X(PortBlast_ScrollBlast)                                                                                           \
    X(PortBlast_BlackBombBlast_InitPosition)                                                                           \
    X(PortBlast_BlackBombBlast_Hit)                                                                                    \
    X(PortBlast_BlackBombExplosion_StartBlast)                                                                         \
    X(PortBlast_ScrollSilo)                                                                                            \
    X(PortBlast_Launch)                                                                                                \
    X(PortBlast_ScrollTarget)                                                                                          \
    X(PortBlast_Fall)                                                                                                  \
    X(PortBlast_ScriptedFall)                                                                                          \
    X(PortBlast_SpriteFree)                                                                                            \
    X(PortBlast_SpriteAnimTask_Update)

// The parameter and return types have to stay equal to those in the defining macro. With a
// different parameter C++ would see an overload, and callers of the declared form would fail at
// link time.
#define PORT_EFFECT_PENDING_DECLARE(name) int name(TaskRecord* task);
// Expands to plain prototypes, one per name, with the semicolon supplied by the macro. Repeating a
// prototype is legal in C++, so another header may declare the same functions with the same
// signature and be included beside this one.
PORT_EFFECT_PENDING_CALLBACKS(PORT_EFFECT_PENDING_DECLARE)
#undef PORT_EFFECT_PENDING_DECLARE
