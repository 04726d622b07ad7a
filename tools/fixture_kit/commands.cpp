#include "tools/fixture_kit/commands.h"

#include "tools/fixture_kit/container_writer.h"

namespace kit {

const std::vector<Command>& commands()
{
    static const std::vector<Command> table = {
        {"fuzz-seed-container", "DIR: writes valid and damaged prepared-data containers as fuzz seeds",
         run_fuzz_seed_container_command},
    };
    return table;
}

} // namespace kit
