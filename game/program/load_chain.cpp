#include "game/program/load_chain.h"

#include "game/ai/cpu_data.h"
#include "game/battle_view/corner_data.h"
#include "game/effects/day_data.h"
#include "game/effects/effect_files.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"

#include <cstdio>

namespace {

// One step of the loader chain after presentation.bin and survival.bin.
struct ChainStep {
    int (*load)();
    const char* label;
};

// The other prepared-data loaders, in the order they run.
constexpr ChainStep kChain[] = {
    { port_native_commanders_load, "commander_rules.bin" },
    { port_native_battle_art_load, "land, cutscene, factory, corner or field art" },
    { port_native_cpu_load, "cpu.bin" },
    { port_native_day_load, "day.bin" },
    { port_native_tilefx_load, "tilefx.bin" },
    { port_native_capture_load, "capture.bin" },
    { port_native_objectfx_load, "objectfx.bin" },
    { port_native_blastfx_load, "blastfx.bin" },
    { port_native_cargo_load, "cargo.bin" },
};

// Whether the chain is loaded, cleared by port_load_chain_reset.
struct LoadChainState {
    // Set once the whole chain has loaded.
    bool chainLoaded = false;
};
LoadChainState load_chain;
} // namespace

int port_native_presentation_load()
{
    if (load_chain.chainLoaded)
        return 1;
    if (!port_native_presentation_data_load())
        return 0;
    for (const ChainStep& step : kChain) {
        if (!step.load()) {
            port_report_whole("Native data: failed %s.", step.label);
            return 0;
        }
    }
    load_chain.chainLoaded = true;
    return 1;
}

void port_load_chain_reset()
{
    load_chain = LoadChainState {};
}

KEST_MODULE_RESET(Data, port_load_chain_reset)
