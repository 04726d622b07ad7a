/*
 * Fills a writer's place in a run but throws SetupError at once, without looking at the context.
 */
#include "setup_worker/prepare_writers_interim.h"

#include "setup_worker/setup_error.h"

namespace setup {

namespace {

[[noreturn]] void interim_not_built()
{
    throw SetupError("Writing the prepared game files is not built in this setup worker yet");
}

} // namespace

void interim_presentation(const PrepareContext&)
{
    interim_not_built();
}

} // namespace setup
