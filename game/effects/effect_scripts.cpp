/*
 * Builds the table that joins the handheld names used by the effect scripts to the functions that
 * do their work in this program. One macro list pairs each handheld name with a function, and
 * expanding it gives one assignment per pair into a table that starts out null. The table is
 * returned by value and nothing is installed here: the caller hands it to
 * port_effect_script_functions_install, which has to happen before the effect files are loaded.
 * The included effect headers supply the declarations, so taking a function's address needs no
 * cast.
 */
#include "game/effects/effect_scripts.h"

#include "game/effects/capture_view.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/missile_effects.h"
#include "game/effects/object_effects.h"
#include "game/effects/tile_effects.h"

// X(handheld name, program function): every handheld function of the effect scripts that has a program function.
// Combat_WriteBackAttacker and func_020dd138 belong to the computer player's playback; the object effects reach them
// through the effects' hooks.
#define PORT_EFFECT_SCRIPT_FUNCTIONS(X)                                                                                \
    X(func_020b9c9c, PortCapture_MenuPush)                                                                             \
    X(func_020b9c68, PortCapture_MenuPop)                                                                              \
    X(func_020ec218, PortCapture_CapturePicture_InitOffset)                                                            \
    X(func_020ec1d8, PortCapture_CaptureShake_Start)                                                                   \
    X(func_020ec1a8, PortCapture_CaptureCountUp_Start)                                                                 \
    X(func_020ec120, PortCapture_CaptureTask_ShowCompletion)                                                           \
    X(func_020ec8ec, PortCapture_CapturePicture_FreeSprites)                                                           \
    X(func_020ec5cc, PortCapture_CapturePicture_Init)                                                                  \
    X(func_020ec438, PortCapture_CapturePicture_Draw)                                                                  \
    X(func_020ebfec, PortCapture_CountSound)                                                                           \
    X(func_020ebfa4, PortCapture_CaptureCountUp_Update)                                                                \
    X(func_020ec04c, PortCapture_ResetCount)                                                                           \
    X(func_020ebffc, PortCapture_CaptureShake_Update)                                                                  \
    X(func_020ebf98, PortCapture_StartDown)                                                                            \
    X(func_020ebf38, PortCapture_CaptureCountDown_Update)                                                              \
    X(func_020ecb04, PortCapture_FreeDone)                                                                             \
    X(func_020eca30, PortCapture_CaptureDone_Init)                                                                     \
    X(func_020ec914, PortCapture_CaptureDone_Draw)                                                                     \
    X(func_020eec7c, PortTile_TileEffectTask_Destroy)                                                                  \
    X(func_020ee808, PortTile_ScrollTask)                                                                              \
    X(func_02169e38, PortTile_WaitCamera)                                                                              \
    X(func_020ee86c, PortTile_MapSpriteTask_LoadKindGraphics)                                                          \
    X(func_020ee6b0, PortTile_TileEffectTask_Update)                                                                   \
    X(func_02003f6c, PortTile_ScreenShake_End)                                                                         \
    X(func_02003f44, PortTile_ScreenShake_Init)                                                                        \
    X(func_02003e84, PortTile_ScreenShake_Update)                                                                      \
    X(func_020041c4, PortTile_ScreenFlash_End)                                                                         \
    X(func_02004188, PortTile_ScreenFlash_Init)                                                                        \
    X(func_020040fc, PortTile_ScreenFlash_UpdateFadeIn)                                                                \
    X(func_020040a4, PortTile_ScreenFlash_UpdateHold)                                                                  \
    X(func_02004018, PortTile_ScreenFlash_UpdateFadeOut)                                                               \
    X(func_020edb2c, PortTile_UnitCrash_ScrollToUnit)                                                                  \
    X(func_020eda04, PortTile_UnitDestroyTask_PlayEffectAndRemove)                                                     \
    X(func_020ceb60, PortTile_Refresh)                                                                                 \
    X(func_0201d7bc, PortObject_Busy)                                                                                  \
    X(func_020dc58c, PortObject_Finish)                                                                                \
    X(func_020dcc9c, PortRetailAi_CountObjectHit)                                                                      \
    X(func_020dc698, PortObject_Refresh)                                                                               \
    X(func_020dc55c, PortObject_AfterAction)                                                                           \
    X(func_0201d7a8, PortObject_Idle)                                                                                  \
    X(func_020eccb4, PortObject_MapHitTask_ShowResult)                                                                 \
    X(func_02026530, PortBlast_Dim)                                                                                    \
    X(func_020264a0, PortBlast_Restore)                                                                                \
    X(func_020ed33c, PortBlast_SiloMissileLaunch_Init)                                                                 \
    X(func_020ed29c, PortBlast_SiloMissileLaunch_Update)                                                               \
    X(func_02021b34, PortBlast_SpritesPending)                                                                         \
    X(func_020ed1bc, PortBlast_SiloMissileFall_Init)                                                                   \
    X(func_020ed114, PortBlast_SiloMissileFall_Update)                                                                 \
    X(func_020ecf30, PortBlast_SiloMissile_Explode)                                                                    \
    X(func_020ebb98, PortBlast_ScrollBlast)                                                                            \
    X(func_020ebb48, PortBlast_BlackBombBlast_InitPosition)                                                            \
    X(func_020eba28, PortBlast_BlackBombBlast_Hit)                                                                     \
    X(func_020ebcc0, PortBlast_BlackBombExplosion_StartBlast)                                                          \
    X(func_020eef40, PortBlast_ScrollSilo)                                                                             \
    X(func_020eef10, PortBlast_Launch)                                                                                 \
    X(func_020eef28, PortBlast_ScrollTarget)                                                                           \
    X(func_020eeec8, PortBlast_ScrollTarget)                                                                           \
    X(func_020eeee0, PortBlast_Fall)                                                                                   \
    X(func_020eee98, PortBlast_ScriptedFall)                                                                           \
    X(func_02021bac, PortBlast_SpriteFree)                                                                             \
    X(func_02021bbc, PortBlast_SpriteAnimTask_Update)                                                                  \
    X(Combat_WriteBackAttacker, PortObject_Combat_WriteBackAttacker)                                                   \
    X(func_020dd138, PortObject_func_020dd138)

// Keeps no state: each call builds the whole table again on the stack and returns a copy, so
// calling it twice gives equal tables and has no side effect. The pair list names every slot that
// PORT_EFFECT_MISSING_FUNCTIONS generates, so no slot of the result is null. A handheld name added
// to that list needs a pair here too; without one the code still compiles, and the slot simply
// stays null.
EffectScriptFunctions port_effect_script_functions()
{
    // The empty braces set every slot to null before the pairs are written. This matters because
    // null has a meaning to the installer, namely that the slot keeps its placeholder. Without the
    // braces, a slot that no pair names would hold an indeterminate pointer, which looks like an
    // installed function and would be called when a script reached it.
    EffectScriptFunctions functions {};
// The handheld name is used as a member name, so X(func_020b9c9c, PortCapture_MenuPush) becomes
// functions.func_020b9c9c = &PortCapture_MenuPush; and a misspelt handheld name stops the build.
// The type is checked as well: the function has to match TaskFunc, and where a name is overloaded
// the slot's type picks the overload. The closing semicolon belongs to the macro, which is why the
// expansion below has none.
#define PORT_EFFECT_SCRIPT_BIND(handheld, function) functions.handheld = &function;
    // Each pair writes its own slot, so the order of the list has no effect. A function may serve
    // several slots: func_020eef28 and func_020eeec8 both receive PortBlast_ScrollTarget. The
    // reverse does not work, because a handheld name listed twice would compile and keep just the
    // later function.
    PORT_EFFECT_SCRIPT_FUNCTIONS(PORT_EFFECT_SCRIPT_BIND)
#undef PORT_EFFECT_SCRIPT_BIND
    return functions;
}
