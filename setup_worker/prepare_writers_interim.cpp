#include "setup_worker/prepare_writers_interim.h"

#include "setup_worker/setup_error.h"

namespace setup {

namespace {

[[noreturn]] void interim_not_built()
{
    throw SetupError("Writing the prepared game files is not built in this setup worker yet");
}

void interim_files(const PrepareContext&)
{
    interim_not_built();
}

void interim_sound(const PrepareContext&, const SoundInputs&)
{
    interim_not_built();
}

} // namespace

const PrepareWriters& interim_prepare_writers()
{
    static const PrepareWriters kWriters { interim_files, interim_files, interim_files, interim_files, interim_sound };
    return kWriters;
}

} // namespace setup
