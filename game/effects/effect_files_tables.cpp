// The native tables of the effect files, the placeholders, and the layout and bound records of each file.
#include "game/effects/effect_files.h"
#include "game/shell/base/fault_latch.h"

#define PORT_EFFECT_DEFINE(prefix, name, kind, offset, bytes) PORT_EFFECT_TABLE_##kind(prefix##_##name, bytes);
PORT_TILEFX_BLOCKS(PORT_EFFECT_DEFINE)
PORT_CAPTURE_BLOCKS(PORT_EFFECT_DEFINE)
PORT_OBJECTFX_BLOCKS(PORT_EFFECT_DEFINE)
PORT_BLASTFX_BLOCKS(PORT_EFFECT_DEFINE)
#undef PORT_EFFECT_DEFINE

#define PORT_EFFECT_MISSING_DEFINE(name)                                                                               \
    int port_missing_##name(TaskRecord*)                                                                               \
    {                                                                                                                  \
        return port_missing_reached(#name);                                                                            \
    }                                                                                                                  \
    int port_missing_##name(int32_t, TaskRecord*)                                                                      \
    {                                                                                                                  \
        return port_missing_reached(#name);                                                                            \
    }
PORT_EFFECT_MISSING_FUNCTIONS(PORT_EFFECT_MISSING_DEFINE)
#undef PORT_EFFECT_MISSING_DEFINE

namespace {

// The functions handed over by the program (one record; bindings, which port_effect_script_functions_install sets
// and the module's reset leaves as they are).
struct EffectBindingsState {
    EffectScriptFunctions installedFunctions {};
};
EffectBindingsState effect_bindings;

// Opcode 24's form of each installed function: the argument is not passed on.
#define PORT_EFFECT_INSTALLED_ARG_DEFINE(name)                                                                         \
    int port_installed_##name(int32_t, TaskRecord* task)                                                               \
    {                                                                                                                  \
        TaskFunc function = effect_bindings.installedFunctions.name;                                                   \
        return function != nullptr ? function(task) : port_missing_reached(#name);                                     \
    }
PORT_EFFECT_MISSING_FUNCTIONS(PORT_EFFECT_INSTALLED_ARG_DEFINE)
#undef PORT_EFFECT_INSTALLED_ARG_DEFINE

// A record bound to a function, and to a script.
#define BIND_FUNC(record, address, name)                                                                               \
    {                                                                                                                  \
        record, address, port_missing_##name, port_missing_##name, nullptr, &EffectScriptFunctions::name,              \
            port_installed_##name                                                                                      \
    }
#define BIND_SCRIPT(record, address, script)                                                                           \
    {                                                                                                                  \
        record, address, nullptr, nullptr, script, nullptr, nullptr                                                    \
    }

// tilefx.bin gTileEffectTaskScript: 7 records, the last one final.
const EffectBinding k_PortTile_gTileEffectTaskScript[] = {
    BIND_FUNC(0, 0x020EEC7C, func_020eec7c), // PortTile_TileEffectTask_Destroy
    BIND_FUNC(2, 0x020EE808, func_020ee808), // PortTile_ScrollTask
    BIND_FUNC(3, 0x02169E38, func_02169e38), // PortTile_WaitCamera
    BIND_FUNC(4, 0x020EE86C, func_020ee86c), // PortTile_MapSpriteTask_LoadKindGraphics
    BIND_FUNC(5, 0x020EE6B0, func_020ee6b0), // PortTile_TileEffectTask_Update
};
// tilefx.bin gScreenShakeScript: 6 records, the last one final.
const EffectBinding k_PortTile_gScreenShakeScript[] = {
    BIND_FUNC(1, 0x02003F6C, func_02003f6c), // PortTile_ScreenShake_End
    BIND_FUNC(3, 0x02003F44, func_02003f44), // PortTile_ScreenShake_Init
    BIND_FUNC(4, 0x02003E84, func_02003e84), // PortTile_ScreenShake_Update
};
// tilefx.bin data_02157480: 8 records, the last one final.
const EffectBinding k_PortTile_data_02157480[] = {
    BIND_FUNC(1, 0x020041C4, func_020041c4), // PortTile_ScreenFlash_End
    BIND_FUNC(3, 0x02004188, func_02004188), // PortTile_ScreenFlash_Init
    BIND_FUNC(4, 0x020040FC, func_020040fc), // PortTile_ScreenFlash_UpdateFadeIn
    BIND_FUNC(5, 0x020040A4, func_020040a4), // PortTile_ScreenFlash_UpdateHold
    BIND_FUNC(6, 0x02004018, func_02004018), // PortTile_ScreenFlash_UpdateFadeOut
};
// tilefx.bin data_02168f48: 9 records, the last one final.
const EffectBinding k_PortTile_data_02168f48[] = {
    BIND_FUNC(0, 0x020B9C9C, func_020b9c9c), // PortCapture_MenuPush
    BIND_FUNC(2, 0x020EDB2C, func_020edb2c), // PortTile_UnitCrash_ScrollToUnit
    BIND_FUNC(3, 0x02169E38, func_02169e38), // PortTile_WaitCamera
    BIND_FUNC(4, 0x020EDA04, func_020eda04), // PortTile_UnitDestroyTask_PlayEffectAndRemove
    BIND_FUNC(6, 0x020B9C68, func_020b9c68), // PortCapture_MenuPop
    BIND_FUNC(7, 0x020CEB60, func_020ceb60), // PortTile_Refresh
};

// capture.bin data_021690f8: 17 records, the last one final.
const EffectBinding k_PortCapture_data_021690f8[] = {
    BIND_FUNC(0, 0x020B9C68, func_020b9c68), // PortCapture_MenuPop
    BIND_FUNC(1, 0x020B9C9C, func_020b9c9c), // PortCapture_MenuPush
    BIND_FUNC(3, 0x020EC218, func_020ec218), // PortCapture_CapturePicture_InitOffset
    BIND_FUNC(5, 0x020EC1D8, func_020ec1d8), // PortCapture_CaptureShake_Start
    BIND_FUNC(7, 0x020EC1D8, func_020ec1d8), // PortCapture_CaptureShake_Start
    BIND_FUNC(9, 0x020EC1D8, func_020ec1d8), // PortCapture_CaptureShake_Start
    BIND_FUNC(10, 0x020EC1A8, func_020ec1a8), // PortCapture_CaptureCountUp_Start
    BIND_FUNC(13, 0x020EC120, func_020ec120), // PortCapture_CaptureTask_ShowCompletion
};
// capture.bin data_02168df0: 5 records, the last one final.
const EffectBinding k_PortCapture_data_02168df0[] = {
    BIND_FUNC(0, 0x020EC8EC, func_020ec8ec), // PortCapture_CapturePicture_FreeSprites
    BIND_FUNC(2, 0x020EC5CC, func_020ec5cc), // PortCapture_CapturePicture_Init
    BIND_FUNC(3, 0x020EC438, func_020ec438), // PortCapture_CapturePicture_Draw
};
// capture.bin data_02168da8: 4 records, the last one final.
const EffectBinding k_PortCapture_data_02168da8[] = {
    BIND_FUNC(1, 0x020EBFEC, func_020ebfec), // PortCapture_CountSound
    BIND_FUNC(2, 0x020EBFA4, func_020ebfa4), // PortCapture_CaptureCountUp_Update
};
// capture.bin data_02168dc8: 5 records, the last one final.
const EffectBinding k_PortCapture_data_02168dc8[] = {
    BIND_FUNC(2, 0x020EC04C, func_020ec04c), // PortCapture_ResetCount
    BIND_FUNC(3, 0x020EBFFC, func_020ebffc), // PortCapture_CaptureShake_Update
};
// capture.bin data_02168d48: 4 records, the last one final.
const EffectBinding k_PortCapture_data_02168d48[] = {
    BIND_FUNC(1, 0x020EBF98, func_020ebf98), // PortCapture_StartDown
    BIND_FUNC(2, 0x020EBF38, func_020ebf38), // PortCapture_CaptureCountDown_Update
};
// capture.bin data_02168ea8: 6 records, the last one final.
const EffectBinding k_PortCapture_data_02168ea8[] = {
    BIND_FUNC(0, 0x020ECB04, func_020ecb04), // PortCapture_FreeDone
    BIND_FUNC(3, 0x020ECA30, func_020eca30), // PortCapture_CaptureDone_Init
    BIND_FUNC(4, 0x020EC914, func_020ec914), // PortCapture_CaptureDone_Draw
};

// objectfx.bin data_02168380: 16 records, the last one final.
const EffectBinding k_PortObject_data_02168380[] = {
    BIND_FUNC(0, 0x020B9C9C, func_020b9c9c), // PortCapture_MenuPush
    BIND_FUNC(2, 0x0201D7BC, func_0201d7bc), // PortObject_Busy
    BIND_FUNC(3, 0x020DC58C, func_020dc58c), // PortObject_Finish
    BIND_FUNC(4, 0x020DD138, func_020dd138), // func_020dd138
    BIND_FUNC(5, 0x02169E38, func_02169e38), // PortTile_WaitCamera
    BIND_FUNC(7, 0x020DCC9C, func_020dcc9c), // PortRetailAi_CountObjectHit
    BIND_FUNC(9, 0x020C28EC, Combat_WriteBackAttacker), // Combat_WriteBackAttacker
    BIND_FUNC(10, 0x020DC698, func_020dc698), // PortObject_Refresh
    BIND_SCRIPT(11, 0x02168F48, PortTile_data_02168f48), // the unit removal script of tilefx.bin
    BIND_FUNC(12, 0x020DC55C, func_020dc55c), // PortObject_AfterAction
    BIND_FUNC(13, 0x020B9C68, func_020b9c68), // PortCapture_MenuPop
    BIND_FUNC(14, 0x0201D7A8, func_0201d7a8), // PortObject_Idle
};
// objectfx.bin data_02168d68: 4 records, the last one final.
const EffectBinding k_PortObject_data_02168d68[] = {
    BIND_FUNC(1, 0x020ECCB4, func_020eccb4), // PortObject_MapHitTask_ShowResult
};
// objectfx.bin data_02168e18: 6 records, the last one final.
const EffectBinding k_PortObject_data_02168e18[] = {
    BIND_FUNC(1, 0x02026530, func_02026530), // PortBlast_Dim
    BIND_FUNC(3, 0x020264A0, func_020264a0), // PortBlast_Restore
};

// blastfx.bin data_02168e48: 6 records, the last one final.
const EffectBinding k_PortBlast_data_02168e48[] = {
    BIND_FUNC(1, 0x020ED33C, func_020ed33c), // PortBlast_SiloMissileLaunch_Init
    BIND_FUNC(2, 0x020ED29C, func_020ed29c), // PortBlast_SiloMissileLaunch_Update
    BIND_FUNC(3, 0x02021B34, func_02021b34), // PortBlast_SpritesPending
};
// blastfx.bin data_02168e78: 6 records, the last one final.
const EffectBinding k_PortBlast_data_02168e78[] = {
    BIND_FUNC(1, 0x020ED1BC, func_020ed1bc), // PortBlast_SiloMissileFall_Init
    BIND_FUNC(2, 0x020ED114, func_020ed114), // PortBlast_SiloMissileFall_Update
    BIND_FUNC(3, 0x020ECF30, func_020ecf30), // PortBlast_SiloMissile_Explode
};
// blastfx.bin data_02168f10: 7 records, the last one final.
const EffectBinding k_PortBlast_data_02168f10[] = {
    BIND_FUNC(1, 0x020EBB98, func_020ebb98), // PortBlast_ScrollBlast
    BIND_FUNC(2, 0x02169E38, func_02169e38), // PortTile_WaitCamera
    BIND_FUNC(3, 0x020EBB48, func_020ebb48), // PortBlast_BlackBombBlast_InitPosition
    BIND_FUNC(4, 0x020EBA28, func_020eba28), // PortBlast_BlackBombBlast_Hit
};
// blastfx.bin data_02168f90: 9 records, the last one final.
const EffectBinding k_PortBlast_data_02168f90[] = {
    BIND_FUNC(0, 0x020B9C68, func_020b9c68), // PortCapture_MenuPop
    BIND_FUNC(1, 0x020B9C9C, func_020b9c9c), // PortCapture_MenuPush
    BIND_FUNC(3, 0x02026530, func_02026530), // PortBlast_Dim
    BIND_FUNC(4, 0x020EBCC0, func_020ebcc0), // PortBlast_BlackBombExplosion_StartBlast
    BIND_FUNC(6, 0x020264A0, func_020264a0), // PortBlast_Restore
};
// blastfx.bin data_02169344: 15 records, the last one final.
const EffectBinding k_PortBlast_data_02169344[] = {
    BIND_FUNC(0, 0x020B9C68, func_020b9c68), // PortCapture_MenuPop
    BIND_FUNC(1, 0x020B9C9C, func_020b9c9c), // PortCapture_MenuPush
    BIND_FUNC(3, 0x02026530, func_02026530), // PortBlast_Dim
    BIND_FUNC(4, 0x020EEF40, func_020eef40), // PortBlast_ScrollSilo
    BIND_FUNC(5, 0x02169E38, func_02169e38), // PortTile_WaitCamera
    BIND_FUNC(6, 0x020EEF10, func_020eef10), // PortBlast_Launch
    BIND_FUNC(8, 0x020EEF28, func_020eef28), // PortBlast_ScrollTarget
    BIND_FUNC(9, 0x02169E38, func_02169e38), // PortTile_WaitCamera
    BIND_FUNC(10, 0x020EEEE0, func_020eeee0), // PortBlast_Fall
    BIND_FUNC(12, 0x020264A0, func_020264a0), // PortBlast_Restore
};
// blastfx.bin data_02158838: 3 records, the last one final.
const EffectBinding k_PortBlast_data_02158838[] = {
    BIND_FUNC(0, 0x02021BAC, func_02021bac), // PortBlast_SpriteFree
    BIND_FUNC(1, 0x02021BBC, func_02021bbc), // PortBlast_SpriteAnimTask_Update
};
// blastfx.bin data_0216928c: 11 records, the last one final.
const EffectBinding k_PortBlast_data_0216928c[] = {
    BIND_FUNC(0, 0x020B9C68, func_020b9c68), // PortCapture_MenuPop
    BIND_FUNC(1, 0x020B9C9C, func_020b9c9c), // PortCapture_MenuPush
    BIND_FUNC(3, 0x02026530, func_02026530), // PortBlast_Dim
    BIND_FUNC(4, 0x020EEEC8, func_020eeec8), // PortBlast_ScrollTarget
    BIND_FUNC(5, 0x02169E38, func_02169e38), // PortTile_WaitCamera
    BIND_FUNC(6, 0x020EEE98, func_020eee98), // PortBlast_ScriptedFall
    BIND_FUNC(8, 0x020264A0, func_020264a0), // PortBlast_Restore
};

#undef BIND_FUNC
#undef BIND_SCRIPT

#define BLOCK_Animation(prefix, name, offset, bytes)                                                                   \
    {                                                                                                                  \
#name, EffectBlockKind::Animation, offset, bytes, prefix##_##name, nullptr, nullptr, 0                         \
    }
#define BLOCK_Cells(prefix, name, offset, bytes)                                                                       \
    {                                                                                                                  \
#name, EffectBlockKind::Cells, offset, bytes, prefix##_##name, nullptr, nullptr, 0                             \
    }
#define BLOCK_Name(prefix, name, offset, bytes)                                                                        \
    {                                                                                                                  \
#name, EffectBlockKind::Name, offset, bytes, prefix##_##name, nullptr, nullptr, 0                              \
    }
#define BLOCK_Shake(prefix, name, offset, bytes)                                                                       \
    {                                                                                                                  \
#name, EffectBlockKind::Shake, offset, bytes, prefix##_##name, nullptr, nullptr, 0                             \
    }
#define BLOCK_Script(prefix, name, offset, bytes)                                                                      \
    {                                                                                                                  \
#name, EffectBlockKind::Script, offset, bytes, nullptr, prefix##_##name, k_##prefix##_##name,                  \
            sizeof(k_##prefix##_##name) / sizeof(EffectBinding)                                                        \
    }
#define BLOCK(prefix, name, kind, offset, bytes) BLOCK_##kind(prefix, name, offset, bytes),

// The blocks of tilefx.bin in payload order.
const EffectBlock kTilefxBlocks[] = { PORT_TILEFX_BLOCKS(BLOCK) };
// The blocks of capture.bin in payload order.
const EffectBlock kCaptureBlocks[] = { PORT_CAPTURE_BLOCKS(BLOCK) };
// The blocks of objectfx.bin in payload order.
const EffectBlock kObjectfxBlocks[] = { PORT_OBJECTFX_BLOCKS(BLOCK) };
// The blocks of blastfx.bin in payload order.
const EffectBlock kBlastfxBlocks[] = { PORT_BLASTFX_BLOCKS(BLOCK) };
#undef BLOCK

// The four script files as read (one record; port_native_effects_reset clears them through their EffectFile).
struct EffectBuffersState {
    // tilefx.bin as read.
    uint8_t tilefxBuffer[6574];
    // capture.bin as read.
    uint8_t captureBuffer[692];
    // objectfx.bin as read.
    uint8_t objectfxBuffer[208];
    // blastfx.bin as read.
    uint8_t blastfxBuffer[2386];
};
EffectBuffersState effect_buffers;

} // namespace

void port_effect_script_functions_install(const EffectScriptFunctions* functions)
{
    effect_bindings.installedFunctions = functions != nullptr ? *functions : EffectScriptFunctions {};
}

TaskFunc port_effect_script_function(TaskFunc EffectScriptFunctions::*slot)
{
    return slot != nullptr ? effect_bindings.installedFunctions.*slot : nullptr;
}

const EffectFile kTilefxFile = { "tilefx.bin", "KET1", 6574, kTilefxBlocks, sizeof(kTilefxBlocks) / sizeof(EffectBlock),
    effect_buffers.tilefxBuffer };
const EffectFile kCaptureFile = { "capture.bin", "KEA1", 692, kCaptureBlocks,
    sizeof(kCaptureBlocks) / sizeof(EffectBlock), effect_buffers.captureBuffer };
const EffectFile kObjectfxFile = { "objectfx.bin", "KEO1", 208, kObjectfxBlocks,
    sizeof(kObjectfxBlocks) / sizeof(EffectBlock), effect_buffers.objectfxBuffer };
const EffectFile kBlastfxFile = { "blastfx.bin", "KEX1", 2386, kBlastfxBlocks,
    sizeof(kBlastfxBlocks) / sizeof(EffectBlock), effect_buffers.blastfxBuffer };
