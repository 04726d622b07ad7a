// The stand-in for the writer of presentation.bin in the run (see INTERIM.md): it fails with "Writing the prepared
// game files is not built in this setup worker yet".
#pragma once

#include "setup_worker/prepare_release_assets.h"

namespace setup {

void interim_presentation(const PrepareContext& context);

} // namespace setup
