// prepare_release_assets: the setup worker (setup_worker/prepare_release_assets.h), with its data files embedded at
// build time from the folder KEST_WORKER_DATA.
#include "setup_worker/prepare_release_assets.h"
#include "setup_worker/prepare_writers.h"
#include "setup_worker/worker_data.h"

#include <cstddef>
#include <cstdint>

namespace {

#include "worker_data_embedded.inc"

} // namespace

int main(int argc, char** argv)
{
    const setup::WorkerData data = setup::WorkerData::from_embedded(kWorkerDataFiles, kWorkerDataFileCount);
    return setup::worker_main(argc, argv, data, setup::prepare_writers());
}
