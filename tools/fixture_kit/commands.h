// The command table of the kest_fixture tool. Each writer of the kit adds its command in commands.cpp.
#pragma once

#include <vector>

namespace kit {

struct Command {
    const char* name;
    const char* help;
    int (*run)(int argc, char** argv); // arguments after the command name; answers the exit status
};

const std::vector<Command>& commands();

} // namespace kit
