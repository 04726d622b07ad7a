// Stand-ins for the writers of the prepared files that are not built yet (see INTERIM.md): presentation.bin, and
// the battle-art files day.bin, land.bin, cutscene.bin, factory.bin, corner.bin and
// field_v3.bin. Each fails with "Writing the prepared game files is not built in this setup worker yet".
#pragma once

#include "setup_worker/prepare_release_assets.h"

namespace setup {

void interim_presentation(const PrepareContext& context);
void interim_battle_art(const PrepareContext& context);

} // namespace setup
