// The writers of the prepared files that the worker runs, step by step (see PrepareWriters).
#pragma once

#include "setup_worker/prepare_release_assets.h"

namespace setup {

// ui_data.bin and map_catalog.bin from overlay 0, the ARM9 regions and the extracted files.
void write_text_and_maps(const PrepareContext& context);
// presentation.bin, commander_rules.bin, startup.bin, survival.bin, combat_arena.bin and intro_data_v2.bin.
void write_graphics_and_presentation(const PrepareContext& context);
// The twelve battle-art files, then campaign_events.bin from overlay 1.
void write_battle_graphics(const PrepareContext& context);
// campaign_credits.bin from overlay 5.
void write_campaign_credits(const PrepareContext& context);
// build/native-audio-driver/kest.bin from the extracted data/sound_data.sdat and the two program inputs.
void write_sound_pack(const PrepareContext& context, const SoundInputs& inputs);

// The writers of a preparation run.
const PrepareWriters& prepare_writers();

} // namespace setup
