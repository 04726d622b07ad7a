/*
 * Answers the calls for a boot sequence without running one: starting and stepping fail and leave
 * the reason in one shared text, music reports no track, and drawing gives a uniform frame.
 */
#include "game/intro/intro_shell_interim.h"

#include "game/shell/base/shared_ids.h"

namespace {

// The failure text of the last start.
const char* failure = "";

} // namespace

int port_boot_sequence_begin()
{
    failure = "the boot sequence is not built yet";
    return -1;
}

int port_boot_sequence_step()
{
    failure = "the boot sequence is not built yet";
    return 1;
}

int32_t port_boot_sequence_music()
{
    return -1;
}

int port_boot_sequence_draw(uint32_t* pixels, int upper)
{
    (void)upper;
    if (pixels == nullptr)
        return -1;
    // The buffer must have room for kScreenPixelCount pixels.
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        pixels[i] = 0xFF000000u;
    return 0;
}

const char* port_boot_sequence_error()
{
    return failure;
}

void port_boot_sequence_close()
{
    failure = "";
}
