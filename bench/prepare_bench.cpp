// Preparation speed of the setup worker: a whole run on the fixture kit's ROM image (verifying and extracting it,
// every writer of the prepared files and the sound driver pack, the readiness marker and the final move), with the
// worker's own data files and the kit's in place of those only the supported image gives.
#include "platform/fs.h"
#include "setup_worker/prepare_release_assets.h"
#include "setup_worker/prepare_writers.h"
#include "setup_worker/worker_data.h"
#include "tests/setup_worker/kit_rom_pins.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/worker_kit_folder.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

void BM_PrepareKitImage(benchmark::State& state)
{
    kit::TempDir dir("prepare-bench");
    std::string folder = dir.path();
    char* kitArgs[] = { folder.data() };
    if (kit::run_rom_command(1, kitArgs) != 0) {
        state.SkipWithError("kest_fixture rom failed");
        return;
    }
    const kit::Bytes image = kit::read_file(dir / "rom.nds");
    const std::string problem = kest_test::pin_kit_rom_values(dir / "pinned-values.txt");
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    setup::WorkerData data = setup::WorkerData::from_folder(KEST_DEFAULT_WORKER_DATA);
    data.add_folder(dir / "worker-data");
    std::string rom = dir / "rom.nds";
    std::string install = dir / "install";
    platform::make_dir(install);
    char name[] = "prepare_release_assets";
    char* args[] = { name, rom.data(), install.data() };
    for (auto _ : state) {
        state.PauseTiming();
        platform::remove_tree(install + "/kest-data-v15");
        state.ResumeTiming();
        if (setup::worker_main(3, args, data, setup::prepare_writers()) != 0) {
            state.SkipWithError("the run failed; see kest-setup.log");
            break;
        }
    }
    port_pin_reset();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}

BENCHMARK(BM_PrepareKitImage)->Unit(benchmark::kMillisecond);

} // namespace
