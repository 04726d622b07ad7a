// kest_launcher: the launcher's window program.
#include "launcher/platform/launcher_window.h"

#include <windows.h>

// A failed start still runs launcher_finish, which releases the lock and drawing objects already
// acquired.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show)
{
    if (!launcher_start("", show)) {
        launcher_finish();
        return 1;
    }
    int status = launcher_message_loop();
    launcher_finish();
    return status;
}
