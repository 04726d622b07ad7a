#include "tools/fixture_kit/worker_kit_folder.h"

#include "platform/digest.h"
#include "setup_worker/prepare_driver_data.h"
#include "setup_worker/worker_data.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/sound_archive_writer.h"
#include "tools/fixture_kit/sound_hw_writer.h"
#include "tools/fixture_kit/startup_writer.h"
#include "tools/fixture_kit/worker_rom.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

namespace kit {

namespace {

// The repository's worker data folder (setup_worker/data), embedded when the kit is built.
#include "repository_worker_data.inc"

bool worker_text_file(const std::string& path, const std::string& text)
{
    return write_file(path, Bytes(text.begin(), text.end()));
}

// The pin lines of the sound driver pack that the worker builds from the kit's three sound inputs: their SHA-256
// digests, then the pack's size and SHA-256.
std::string worker_sound_pins()
{
    const Bytes archive = SoundArchiveWriter::sample().bytes();
    const Bytes arm7 = arm7_program();
    const Bytes volumes = volume_table();
    std::string summary;
    const std::vector<uint8_t> pack = setup::sound_pack_bytes(archive, arm7, volumes, summary);
    return "sound_archive.sha256 " + platform::sha256_hex(archive.data(), archive.size()) + "\narm7.sha256 "
        + platform::sha256_hex(arm7.data(), arm7.size()) + "\nvolume_table.sha256 "
        + platform::sha256_hex(volumes.data(), volumes.size()) + "\nkest.bin.size " + std::to_string(pack.size())
        + "\nkest.bin.sha256 " + platform::sha256_hex(pack.data(), pack.size()) + "\n";
}

} // namespace

int run_rom_command(int argc, char** argv)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: kest_fixture rom DIR\n");
        return 2;
    }
    const std::string dir = argv[0];
    const WorkerRom rom;
    const Bytes image = rom.build();
    const std::string digest = platform::sha1_hex(image.data(), image.size());
    const std::string data = dir + "/worker-data/";
    const CampaignEvents events;
    std::string pins = "campaign_events.bin " + digest_text(fnv1a64(events.payload())) + "\ncampaign_events.layout "
        + events.layout_text() + "\nmap_catalog.bin " + digest_text(fnv1a64(MapCatalog(events).payload()))
        + "\nstartup.bin " + digest_text(fnv1a64(StartupScripts().payload())) + "\nsurvival.bin "
        + digest_text(fnv1a64(SurvivalWriter().payload())) + "\ncommander_rules.bin "
        + digest_text(fnv1a64(CommandersBuilder().payload())) + "\n";
    try {
        pins += worker_sound_pins();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rom: the kit's sound inputs yield no sound driver pack: %s\n", error.what());
        return 1;
    }
    bool ok = !digest.empty() && write_file(dir + "/rom.nds", image);
    // The repository's lists first: the kit's files below take the place of those of the same name.
    for (size_t i = 0; ok && i < kWorkerDataFileCount; ++i)
        ok = write_file(data + kWorkerDataFiles[i].path,
            Bytes(kWorkerDataFiles[i].bytes, kWorkerDataFiles[i].bytes + kWorkerDataFiles[i].size));
    ok = ok && worker_text_file(data + "config/KEVO/rom.sha1", digest)
        && worker_text_file(data + "config/KEVO/arm9/overlays/ov000/symbols.txt", rom.symbols_text())
        && worker_text_file(data + "ports/runtime/campaign_event_symbols.inc", WorkerRom::event_list_text())
        && worker_text_file(data + "ports/runtime/startup_layout.inc", WorkerRom::startup_list_text())
        && worker_text_file(data + "ports/runtime/cpu_data_layout.inc", WorkerRom::cpu_list_text())
        && worker_text_file(data + "ports/runtime/co_data_layout.inc", WorkerRom::co_data_list_text())
        && worker_text_file(data + "config/KEVO/data_inc.txt", WorkerRom::data_list_text())
        && worker_text_file(data + "ports/runtime/field_art_layout.inc", WorkerRom::field_list_text())
        && worker_text_file(dir + "/pinned-values.txt", pins);
    for (const char* kind : { "objectfx", "blastfx", "tilefx", "capture" })
        ok = ok
            && worker_text_file(data + "ports/runtime/" + kind + "_data_layout.txt", WorkerRom::effect_list_text(kind));
    if (!ok) {
        std::fprintf(stderr, "rom: cannot write below %s\n", dir.c_str());
        return 1;
    }
    return 0;
}

} // namespace kit
