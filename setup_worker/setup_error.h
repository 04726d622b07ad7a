// The error of a failed check of the setup worker: its text is the message the run reports after "Setup failed: ".
#pragma once

#include <stdexcept>

namespace setup {

class SetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace setup
