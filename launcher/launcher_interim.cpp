/*
 * Gives fixed answers: no update is running, pending or enabled, and the project page does not
 * open.
 */
#include "launcher/launcher_interim.h"

int32_t launcher_update_check_running()
{
    return 0;
}

int32_t launcher_update_pending()
{
    return 0;
}

int32_t launcher_updates_enabled()
{
    return 0;
}

std::string launcher_update_status()
{
    return "Updates are not built into this launcher yet.";
}

void launcher_update_check() { }

bool launcher_open_project_page()
{
    return false;
}
