// Preparation speed of the setup worker on the fixture kit's ROM image: verifying and extracting it, then every
// writer of the prepared files that is built (ui text, map catalogue, start-up, Survival, Combat, intro, effect,
// cargo, CPU, campaign and credits files, and the sound driver pack from the kit's sound archive and ARM7 program).
// The writers that are still stand-ins are left out.
#include "game/shell/runtime/pinned_values.h"
#include "platform/digest.h"
#include "platform/fs.h"
#include "setup_worker/extract_rom.h"
#include "setup_worker/prepare_driver_data.h"
#include "setup_worker/prepare_native_battle_art.h"
#include "setup_worker/prepare_native_campaign.h"
#include "setup_worker/prepare_native_combat.h"
#include "setup_worker/prepare_native_presentation.h"
#include "setup_worker/prepare_native_ui.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/sound_archive_writer.h"
#include "tools/fixture_kit/sound_hw_writer.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/worker_rom.h"

#include <benchmark/benchmark.h>
#include <string>
#include <utility>
#include <vector>

namespace {

void BM_PrepareBuiltWriters(benchmark::State& state)
{
    const kit::WorkerRom rom;
    const kit::Bytes image = rom.build();
    kit::TempDir dir("prepare-bench");
    const std::string romPath = dir / "rom.nds";
    kit::write_file(romPath, image);
    setup::WorkerData data;
    data.add("config/KEVO/rom.sha1", platform::sha1_hex(image.data(), image.size()));
    data.add(setup::kOverlay0SymbolsPath, rom.symbols_text());
    data.add(setup::kCampaignEventListPath, kit::WorkerRom::event_list_text());
    data.add(setup::kStartupListPath, kit::WorkerRom::startup_list_text());
    data.add(setup::kCpuListPath, kit::WorkerRom::cpu_list_text());
    data.add(setup::kDataListPath, kit::WorkerRom::data_list_text());
    for (const char* kind : { "objectfx", "blastfx", "tilefx", "capture" })
        data.add(setup::effect_list_path(kind), kit::WorkerRom::effect_list_text(kind));
    port_pin_set("campaign_events.bin", kit::digest_text(kit::fnv1a64(kit::CampaignEvents().payload())));
    port_pin_set("survival.bin", kit::digest_text(kit::fnv1a64(kit::SurvivalWriter().payload())));
    const kit::Bytes archive = kit::SoundArchiveWriter::sample().bytes();
    const kit::Bytes arm7 = kit::arm7_program();
    const kit::Bytes volumes = kit::volume_table();
    std::string summary;
    const std::vector<uint8_t> pack = setup::sound_pack_bytes(archive, arm7, volumes, summary);
    port_pin_set("sound_archive.sha256", platform::sha256_hex(archive.data(), archive.size()));
    port_pin_set("arm7.sha256", platform::sha256_hex(arm7.data(), arm7.size()));
    port_pin_set("volume_table.sha256", platform::sha256_hex(volumes.data(), volumes.size()));
    port_pin_set("kest.bin.size", std::to_string(pack.size()));
    port_pin_set("kest.bin.sha256", platform::sha256_hex(pack.data(), pack.size()));

    const std::string stage = dir / "stage";
    const std::string native = stage + "/build/native/";
    for (auto _ : state) {
        state.PauseTiming();
        platform::remove_tree(stage);
        state.ResumeTiming();
        const std::vector<uint8_t> verified = setup::extract(romPath, data, stage);
        const native_rom::RegionList arm9 = native_rom::arm9_regions(verified);
        const native_rom::Overlay overlay0 = native_rom::read_overlay(verified, 0);
        setup::write_ui(native + "ui_data.bin", overlay0, data);
        setup::write_maps(native + "map_catalog.bin", overlay0, arm9, stage + "/extract/files");
        setup::write_startup(native + "startup.bin", arm9, data);
        setup::write_survival(native + "survival.bin", arm9, overlay0);
        setup::write_combat(native + "combat_arena.bin", native_rom::read_overlay(verified, 3));
        setup::write_intro(native + "intro_data_v2.bin", native_rom::read_overlay(verified, 4), data, arm9);
        for (const auto& [kind, magic] :
            { std::pair { "objectfx", "KEO1" }, { "blastfx", "KEX1" }, { "tilefx", "KET1" }, { "capture", "KEA1" } })
            setup::write_effect_file(native + kind + ".bin", kind, magic, arm9, data);
        setup::write_cargo(native + "cargo.bin", overlay0);
        setup::write_cpu(native + "cpu.bin", arm9, data);
        setup::write_campaign(native + "campaign_events.bin", native_rom::read_overlay(verified, 1), data);
        setup::write_credits(native + "campaign_credits.bin", native_rom::read_overlay(verified, 5));
        setup::prepare_bytes(archive, arm7, volumes, stage + "/build/native-audio-driver/kest.bin");
    }
    port_pin_reset();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}

BENCHMARK(BM_PrepareBuiltWriters)->Unit(benchmark::kMillisecond);

} // namespace
