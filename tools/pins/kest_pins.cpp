// kest_pins: prints the pin file of a verified prepared data folder, for the build option KEST_PINNED_VALUES.
//
//     kest_pins kest-data-v15 > pins.txt
//     cmake -S . -B build -DKEST_PINNED_VALUES=$PWD/pins.txt
#include "platform/fs.h"
#include "tools/pins/pin_file.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // The count is tested first, so argv[1] is read only when it exists.
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        // Here argc == 2 means help was asked for: usage goes to stdout with status 0, otherwise
        // to stderr with status 2.
        std::fprintf(argc == 2 ? stdout : stderr,
            "usage: kest_pins FOLDER\n\nFOLDER is a verified prepared data folder (kest-data-v15) or its "
            "build/native.\nPrints one line \"NAME VALUE\" per fixed-payload file found there and for the sound "
            "driver pack\n(build/native-audio-driver/kest.bin beside build/native), and names on standard error the "
            "files it does not find.\nThe other keys of the settings table (layouts, play-counter positions, the ROM's "
            "digests, the update feed)\nare no prepared file's digest; add them to the pin file by hand.\n");
        return argc == 2 ? 0 : 2;
    }
    if (!platform::dir_exists(argv[1])) {
        std::fprintf(stderr, "kest_pins: %s is not a folder\n", argv[1]);
        return 1;
    }
    int lines = pin_file_write(argv[1], stdout, stderr);
    // The header and earlier pins may already be written to stdout, so only the exit status tells
    // a partial list from a whole one.
    if (lines < 0)
        return 1;
    if (lines == 0) {
        std::fprintf(stderr, "kest_pins: no fixed-payload file found in %s\n", argv[1]);
        return 1;
    }
    // Buffered lines may fail only when flushed, for example on a full disk; without this check
    // the tool would still report success.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
