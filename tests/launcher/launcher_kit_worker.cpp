// The setup worker as the launcher's window tests carry it for the fixture kit's ROM image: the released worker's
// run, writers and embedded data files, with what only the supported image can give taken from beside the image
// as "kest_fixture rom" writes it there (the worker-data folder and the pinned values, pinned at start as a build
// configured with them would have them).
#include "platform/fs.h"
#include "setup_worker/prepare_release_assets.h"
#include "setup_worker/prepare_writers.h"
#include "setup_worker/worker_data.h"
#include "tests/setup_worker/kit_rom_pins.h"
#include "tools/fixture_kit/bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace launcher_kit_worker {
namespace {

#include "worker_data_embedded.inc"

// The worker's data with the kit's files added from the ROM image's folder, the kit's values pinned; false (with
// the reason on standard error) when the kit's files are not beside the image.
bool add_kit_files(const std::string& rom, setup::WorkerData* data)
{
    const std::string kit = platform::parent_dir(rom);
    data->add_folder(kit + "/worker-data");
    const std::string problem = kest_test::pin_kit_rom_values(kit + "/pinned-values.txt");
    if (problem.empty())
        return true;
    std::fprintf(stderr, "kit worker: %s\n", problem.c_str());
    return false;
}

} // namespace
} // namespace launcher_kit_worker

int main(int argc, char** argv)
{
    setup::WorkerData data = setup::WorkerData::from_embedded(
        launcher_kit_worker::kWorkerDataFiles, launcher_kit_worker::kWorkerDataFileCount);
    if (argc == 3 && !launcher_kit_worker::add_kit_files(argv[1], &data))
        return 1;
    return setup::worker_main(argc, argv, data, setup::prepare_writers());
}
