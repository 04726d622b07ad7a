#include "tools/fixture_kit/worker_kit_folder.h"

#include "platform/digest.h"
#include "setup_worker/prepare_driver_data.h"
#include "setup_worker/worker_data.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/folder_rom_art.h"
#include "tools/fixture_kit/intro_data_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/sound_archive_writer.h"
#include "tools/fixture_kit/sound_hw_writer.h"
#include "tools/fixture_kit/startup_writer.h"
#include "tools/fixture_kit/worker_rom.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iterator>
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

// Files that the worker's writers and the game both read, where the kit's image and its prepared folder differ: the
// image keeps its own of these, as the worker reads them in layouts it checks (bmap/003 the catalogue's tile
// attributes, which map_catalog.bin's pin covers; the three pictures LZ77 streams at their documented offsets, which
// the prepared folder's versions do not hold). Of the other files both have, the prepared folder's take the place
// of the image's.
constexpr const char* kImageOwnFiles[]
    = { "bmap/003", "pelmar/res_skilledit", "pelmar/res_result_obj", "pelmar/res_gmap" };

// Whether an item of the kit's intro data lies in overlay 4 (the others are cells of the main program's memory).
bool in_overlay4(uint32_t key)
{
    return key >= WorkerRom::kOverlay4Load && key - WorkerRom::kOverlay4Load < WorkerRom::kOverlay4Size;
}

// The kit's ROM image with the ROM tree and the field art of the kit's prepared folder ("kest_fixture
// prepared-folder", whose writers give them), so that the folder the worker prepares from it starts the game to its
// title as the prepared folder does, and the items of the kit's intro data at their addresses, so that the worker
// writes the prepared folder's intro_data_v2.bin.
Bytes kit_rom_image()
{
    WorkerRom rom;
    CombatData prepared;
    RomTree tree = RomTree::in_memory();
    prepared.files().write_rom(tree);
    write_prepared_folder_art(tree);
    for (const auto& [path, bytes] : tree.files())
        if (std::find(std::begin(kImageOwnFiles), std::end(kImageOwnFiles), path) == std::end(kImageOwnFiles)
            || rom.find_file(path) == nullptr)
            rom.file(path, bytes);
    rom.field_art(prepared.files().field_payload());
    const IntroDataBuilder intro = intro_runtime_data();
    for (const auto& [key, payload] : intro.records())
        if (in_overlay4(key))
            rom.poke(4, key, payload);
        else
            rom.poke_memory(key, payload);
    return rom.build();
}

// The data list with the overlay-4 items of the kit's intro data in place of the image's own.
std::string kit_data_list()
{
    std::string text;
    const std::string list = WorkerRom::data_list_text();
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find('\n', at), list.size() - 1) + 1;
        if (list.compare(at, 6, "ov004 ") != 0)
            text += list.substr(at, end - at);
        at = end;
    }
    const IntroDataBuilder intro = intro_runtime_data();
    for (const auto& [key, payload] : intro.records())
        if (in_overlay4(key)) {
            char line[96];
            std::snprintf(line, sizeof line, "ov004 data_ov004_%08x 0x%08x 0x%zx u8\n", key, key, payload.size());
            text += line;
        }
    return text;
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
    const Bytes image = kit_rom_image();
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
        && worker_text_file(data + "config/KEVO/data_inc.txt", kit_data_list())
        && worker_text_file(data + "ports/runtime/field_art_layout.inc", WorkerRom::field_list_text())
        && worker_text_file(dir + "/pinned-values.txt", pins);
    for (const char* kind : { "objectfx", "blastfx", "tilefx", "capture" })
        ok = ok
            && worker_text_file(data + "ports/runtime/" + kind + "_data_layout.txt", WorkerRom::effect_list_text(kind));
    if (!ok) {
        std::fprintf(stderr, "rom: cannot write below %s\n", dir.c_str());
        return 1;
    }
    // What was written, as prepared-folder says it (success was silent).
    std::printf("wrote %s/rom.nds, %s/worker-data and %s/pinned-values.txt\n", dir.c_str(), dir.c_str(), dir.c_str());
    return 0;
}

} // namespace kit
