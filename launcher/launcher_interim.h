// Stand-ins of the launcher's services that are not built yet (INTERIM.md): the update schedule and the updater,
// and the project page, whose address comes from the update settings.
#pragma once

#include <cstdint>
#include <string>

// The update state: no update check ever runs, none is pending, and updates are off.
int32_t launcher_update_check_running();
int32_t launcher_update_pending();
int32_t launcher_updates_enabled();
// The update status text of the Home and Options pages.
std::string launcher_update_status();
// A manual update check: does nothing.
void launcher_update_check();
// Opens the project page: answers false (no repository path is set).
bool launcher_open_project_page();
