// Stand-ins for the writers of the prepared files (see INTERIM.md): the run verifies and extracts the ROM image,
// then stops at the first writer.
#pragma once

#include "setup_worker/prepare_release_assets.h"

namespace setup {

// Writers that each fail with "Writing the prepared game files is not built in this setup worker yet".
const PrepareWriters& interim_prepare_writers();

} // namespace setup
