/*
 * Keeps the worker's data files in memory as text, keyed by their path below the data root. One
 * fixed table names the files: folder loading and the completeness check both walk it, while
 * embedded files are taken as given, listed or not. Content added later replaces content of the
 * same path, so a folder can be laid over the embedded set. Loading tolerates gaps; they surface
 * in require_all, which names them together, or in text, which stops at the one asked for.
 */
#include "setup_worker/worker_data.h"

#include "platform/fs.h"
#include "setup_worker/setup_error.h"

#include <cstdio>

namespace setup {

namespace {

// The longest data file read from a folder, far above the length of any of the lists.
constexpr uint64_t kWorkerDataFileLimit = uint64_t { 16 } << 20;

} // namespace

const std::vector<WorkerDataFile>& worker_data_files()
{
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid.
    static const std::vector<WorkerDataFile> kFiles = {
        { "config/KEVO/rom.sha1", "the SHA-1 of the supported ROM image" },
        { "config/KEVO/arm9/overlays/ov000/symbols.txt", "the byte arrays of overlay 0: ui text and font" },
        { "config/KEVO/data_inc.txt", "the data symbols of the supported image: battle art, Combat and intro data" },
        { "ports/runtime/presentation_layout.inc", "the records of presentation.bin" },
        { "ports/runtime/campaign_event_symbols.inc", "the campaign event records" },
        { "ports/runtime/startup_layout.inc", "the start-up scripts" },
        { "ports/runtime/co_data_layout.inc", "the CO data blocks" },
        { "ports/runtime/co_graphics_layout.txt", "the CO graphics fields" },
        { "ports/runtime/cpu_data_layout.inc", "the computer player's tables" },
        { "ports/runtime/field_art_layout.inc", "the field art arrays: their handheld modules and addresses" },
        { "ports/runtime/blastfx_data_layout.txt", "the blast effect tables" },
        { "ports/runtime/capture_data_layout.txt", "the capture effect tables" },
        { "ports/runtime/objectfx_data_layout.txt", "the map object effect tables" },
        { "ports/runtime/tilefx_data_layout.txt", "the tile effect tables" },
    };
    return kFiles;
}

WorkerData WorkerData::from_embedded(const EmbeddedDataFile* files, size_t count)
{
    WorkerData data;
    // The explicit size keeps zero bytes inside a file and needs no terminator; the string owns a
    // copy.
    for (size_t i = 0; i < count; ++i)
        data.add(files[i].path, std::string(reinterpret_cast<const char*>(files[i].bytes), files[i].size));
    return data;
}

WorkerData WorkerData::from_folder(const std::string& root)
{
    WorkerData data;
    data.add_folder(root);
    return data;
}

void WorkerData::add_folder(const std::string& root)
{
    for (const WorkerDataFile& file : worker_data_files()) {
        const std::string path = root + "/" + file.path;
        const platform::InputFile input = platform::open_input_file(path, kWorkerDataFileLimit);
        // Skipping leaves any content already held for this path in place.
        if (input.status == platform::InputOpen::Missing)
            continue;
        // A file that exists but cannot be opened must not pass for an absent one, or older
        // content would be used unnoticed.
        if (input.file == nullptr)
            throw SetupError("The worker's data file " + path
                + " cannot be read: " + platform::input_open_reason(input, kWorkerDataFileLimit));
        std::string content(static_cast<size_t>(input.size), '\0');
        // A short read cuts the string to the bytes received, which the size test below then
        // detects.
        content.resize(std::fread(content.data(), 1, content.size(), input.file));
        // With an expected size of 10, both 9 bytes read and an 11th byte still waiting fail the
        // test.
        const bool whole
            = std::ferror(input.file) == 0 && content.size() == input.size && std::fgetc(input.file) == EOF;
        std::fclose(input.file);
        if (!whole)
            throw SetupError("The worker's data file " + path + " changed or failed while it was read");
        add(file.path, std::move(content));
    }
}

const std::string* WorkerData::find(const std::string& path) const
{
    auto found = files_.find(path);
    // The pointer lasts as long as the entry; adding the same path again changes the text behind
    // it.
    return found == files_.end() ? nullptr : &found->second;
}

const std::string& WorkerData::text(const std::string& path) const
{
    if (const std::string* content = find(path))
        return *content;
    throw SetupError("The worker's data file " + path + " is missing from this build");
}

void WorkerData::require_all() const
{
    std::string missing;
    // An empty file counts as present, since only the entry's existence is tested.
    for (const WorkerDataFile& file : worker_data_files())
        if (find(file.path) == nullptr)
            missing += std::string("\n  ") + file.path + " (" + file.purpose + ")";
    if (!missing.empty())
        throw SetupError("This setup worker was built without data files it needs:" + missing
            + "\nBuild it with -DKEST_WORKER_DATA=DIR naming a folder that holds them.");
}

} // namespace setup
