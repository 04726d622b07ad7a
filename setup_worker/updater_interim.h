// Stand-in for the setup worker's update modes (see INTERIM.md).
#pragma once

namespace setup {

// "--update-check" and "--update-apply": prints that the updater is not built yet on standard error; status 1.
int run_updater_interim(int argc, char** argv);

} // namespace setup
