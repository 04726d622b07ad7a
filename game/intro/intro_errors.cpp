#include "game/intro/intro_errors.h"

#include "game/shell/base/module_resets.h"

#include <cstdio>

namespace {

// The kept text (192 characters with its terminator), empty when nothing failed.
char intro_error[192] = "";

} // namespace

void intro_latch(const char* text)
{
    if (intro_error[0] != '\0' || text == nullptr)
        return;
    std::snprintf(intro_error, sizeof(intro_error), "%s", text);
}

const char* intro_error_text()
{
    return intro_error;
}

void intro_error_clear()
{
    intro_error[0] = '\0';
}

KEST_MODULE_RESET(Subsystem, intro_error_clear)
