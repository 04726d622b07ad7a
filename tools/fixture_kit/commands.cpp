#include "tools/fixture_kit/commands.h"

namespace kit {

const std::vector<Command>& commands()
{
    static const std::vector<Command> table = {
    };
    return table;
}

} // namespace kit
