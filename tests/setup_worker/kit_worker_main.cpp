// kest_kit_worker: the setup worker as the tests run it on the fixture kit's ROM image, with the worker's command
// line (ROM INSTALL). It carries the worker's own data files (embedded as in prepare_release_assets), takes the kit's
// data files from $KEST_KIT_DIR/worker-data in place of the ones that only the supported image can give, and pins
// the values of $KEST_KIT_DIR/pinned-values.txt and of the sound pack the image yields (KEST_KIT_DIR as written by
// "kest_fixture rom KEST_KIT_DIR").
#include "setup_worker/prepare_release_assets.h"
#include "setup_worker/prepare_writers.h"
#include "setup_worker/worker_data.h"
#include "tests/setup_worker/kit_rom_pins.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

#include "worker_data_embedded.inc"

} // namespace

int main(int argc, char** argv)
{
    const char* kit = std::getenv("KEST_KIT_DIR");
    if (kit == nullptr || *kit == '\0') {
        std::fputs("kest_kit_worker: KEST_KIT_DIR names no folder written by kest_fixture rom\n", stderr);
        return 1;
    }
    if (argc == 3) {
        std::ifstream rom(argv[1], std::ios::binary);
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(rom)), std::istreambuf_iterator<char>());
        const std::string problem = kest_test::pin_kit_rom_values(std::string(kit) + "/pinned-values.txt", image);
        if (!problem.empty()) {
            std::fprintf(stderr, "kest_kit_worker: %s\n", problem.c_str());
            return 1;
        }
    }
    setup::WorkerData data = setup::WorkerData::from_embedded(kWorkerDataFiles, kWorkerDataFileCount);
    data.add_folder(std::string(kit) + "/worker-data");
    return setup::worker_main(argc, argv, data, setup::prepare_writers());
}
