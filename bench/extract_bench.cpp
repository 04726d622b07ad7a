// Extraction speed of the setup worker: verifying and extracting a 32 MiB synthetic ROM image (1,024 files of
// 32 KiB in 32 folders) into a fresh folder, the first step of every preparation.
#include "platform/digest.h"
#include "platform/fs.h"
#include "setup_worker/extract_rom.h"
#include "setup_worker/worker_data.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/rom_image_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

void BM_Extract32MiB(benchmark::State& state)
{
    kit::RomImage rom;
    for (uint32_t i = 0; i < 1024; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "dir%02u/file%04u.bin", i % 32, i);
        rom.file(path, kit::pattern_bytes(32 * 1024, i));
    }
    const kit::Bytes image = rom.build();
    kit::TempDir dir("extract-bench");
    const std::string romPath = dir / "rom.nds";
    kit::write_file(romPath, image);
    setup::WorkerData data;
    data.add("config/KEVO/rom.sha1", platform::sha1_hex(image.data(), image.size()));
    for (auto _ : state) {
        state.PauseTiming();
        platform::remove_tree(dir / "stage");
        state.ResumeTiming();
        benchmark::DoNotOptimize(setup::extract(romPath, data, dir / "stage"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}

BENCHMARK(BM_Extract32MiB)->Unit(benchmark::kMillisecond);

} // namespace
