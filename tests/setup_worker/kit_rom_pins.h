// The pinned values a preparation of the fixture kit's ROM image needs, supplied by the tests (the product's own
// values are those of the supported image, which no test has): every line of the pin file that "kest_fixture rom"
// writes beside the image, the sound pack's size and SHA-256 among them, pinned as a build configured with
// -DKEST_PINNED_VALUES=DIR/pinned-values.txt would have them.
#pragma once

#include "game/shell/runtime/pinned_values.h"
#include "platform/fs.h"
#include "tools/fixture_kit/bytes.h"

#include <sstream>
#include <string>

namespace kest_test {

// Pins every "NAME VALUE" line of `pin_file`; answers "" or what went wrong.
inline std::string pin_kit_rom_values(const std::string& pin_file)
{
    if (!platform::file_exists(pin_file))
        return "cannot read " + pin_file;
    std::istringstream in(kit::read_text(pin_file));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t blank = line.find(' ');
        if (line.empty())
            continue;
        if (blank == std::string::npos || !port_pin_set(line.substr(0, blank).c_str(), line.substr(blank + 1)))
            return "cannot pin the line '" + line + "' of " + pin_file;
    }
    return "";
}

} // namespace kest_test
