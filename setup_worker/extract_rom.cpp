#include "setup_worker/extract_rom.h"

#include "game/shell/runtime/rom_image.h"
#include "platform/digest.h"
#include "platform/fs.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"
#include "setup_worker/worker_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace setup {

namespace {

// The folder of the extracted file system inside the data folder.
constexpr const char* kExtractFolder = "extract/files";
// The expected digest of the supported image.
constexpr const char* kRomDigestFile = "config/KEVO/rom.sha1";

// The first whitespace-separated token of a text.
std::string extract_first_token(const std::string& text)
{
    const char* const kBlanks = " \t\r\n";
    const size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string::npos)
        return "";
    return text.substr(start, text.find_first_of(kBlanks, start) - start);
}

std::string extract_system_error(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

// Why open_input_file did not open a file: the system's own text when it could not, else the kind or the bound.
std::string extract_open_reason(const platform::InputFile& input, uint64_t max_size)
{
    if (input.status == platform::InputOpen::Missing || input.status == platform::InputOpen::Unreadable)
        return std::strerror(input.error);
    return platform::input_open_reason(input, max_size);
}

// The rest of an opened file, which the caller closes: one read into a buffer of its length, then on in pieces when
// it grew meanwhile, never past max_size.
std::vector<uint8_t> extract_read_opened(std::FILE* in, uint64_t size, const std::string& path, uint64_t max_size)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    uint8_t chunk[1 << 16];
    size_t got;
    while (bytes.size() <= max_size && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (std::ferror(in) != 0)
        throw SetupError(extract_system_error("Cannot read", path, errno));
    if (bytes.size() > max_size)
        throw SetupError("Cannot read " + path + ": larger than " + std::to_string(max_size) + " bytes");
    return bytes;
}

// Reads an opened file whole and closes it.
std::vector<uint8_t> extract_read_and_close(
    const platform::InputFile& input, const std::string& path, uint64_t max_size)
{
    try {
        std::vector<uint8_t> bytes = extract_read_opened(input.file, input.size, path, max_size);
        std::fclose(input.file);
        return bytes;
    } catch (...) {
        std::fclose(input.file);
        throw;
    }
}

// The user's ROM image, refused before anything is read unless it is a regular file no longer than a cartridge
// image: a FIFO would be waited on for good, a device read without end, a folder or a huge file held in memory.
std::vector<uint8_t> extract_read_rom(const std::string& path)
{
    const platform::InputFile input = platform::open_input_file(path, kRomImageLimit);
    switch (input.status) {
    case platform::InputOpen::Opened: break;
    case platform::InputOpen::NotRegular:
        throw SetupError("The ROM image " + path + " is not a regular file; choose the ROM image file itself");
    case platform::InputOpen::TooLarge:
        throw SetupError("The ROM image " + path + " has " + std::to_string(input.size)
            + " bytes, more than a cartridge image holds (" + std::to_string(kRomImageLimit) + ")");
    case platform::InputOpen::Missing:
    case platform::InputOpen::Unreadable: throw SetupError(extract_system_error("Cannot open", path, input.error));
    }
    return extract_read_and_close(input, path, kRomImageLimit);
}

} // namespace

std::vector<uint8_t> read_whole_file(const std::string& path, uint64_t max_size)
{
    const platform::InputFile input = platform::open_input_file(path, max_size);
    if (input.file == nullptr)
        throw SetupError("Cannot open " + path + ": " + extract_open_reason(input, max_size));
    return extract_read_and_close(input, path, max_size);
}

std::vector<uint8_t> extract(const std::string& rom_path, const WorkerData& data, const std::string& stage)
{
    std::vector<uint8_t> image = extract_read_rom(rom_path);
    const std::string digest = platform::sha1_hex(image.data(), image.size());
    if (digest.empty())
        throw SetupError("The system could not compute the ROM image's SHA-1");
    const std::string expected = extract_first_token(data.text(kRomDigestFile));
    if (digest != expected)
        // The file is named after the fixed text, so that the line leads to it. Fixed: the line named neither what
        // was found nor what the worker takes; it gives both digests now, and the size found.
        throw SetupError("Input does not match the repository KEVO SHA-1: " + rom_path
            + " is not the supported ROM image (this file: " + std::to_string(image.size()) + " bytes, SHA-1 " + digest
            + "; the setup takes only the image whose SHA-1 is " + expected + ")");

    const std::string root = stage + "/" + kExtractFolder;
    // Kept: the whole file table is walked and checked before the first file is written, where the handheld's
    // layout is written file by file as the walk reaches it. A table that fails the walk fails the run with the same
    // message either way, and the staging folder with any files already written goes with it, so only the moment of
    // the failure differs; the walk holds slices of the image in memory, not copies.
    const std::vector<native_rom::RomFile> files = native_rom::file_table(image);
    for (const native_rom::RomFile& file : files)
        write_whole_file(root + "/" + file.path, file.bytes.data(), file.bytes.size());
    say("KEVO verified: " + std::to_string(files.size()) + " game files extracted");
    return image;
}

} // namespace setup
