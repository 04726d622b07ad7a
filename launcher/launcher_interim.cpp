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

std::string launcher_import_retail_save()
{
    return "Importing a retail save is not built into this launcher yet.";
}

bool launcher_open_project_page()
{
    return false;
}
