/*
 * Turns a root path into the fixed layout of a prepared data folder, writes files into it and pins
 * payload digests. Each path is built on data_dir, so the versioned folder name stands in one
 * place. The writers add a file name and, where needed, the container or magic framing before
 * handing the bytes to write_file.
 */
#include "tools/fixture_kit/prepared_folder.h"

#include "game/shell/runtime/pinned_values.h"
#include "platform/fs.h"
#include "tools/fixture_kit/container_writer.h"

namespace kit {

PreparedFolder::PreparedFolder(const std::string& root)
    : root_(root)
{
    platform::make_dirs(native_dir());
    platform::make_dirs(files_dir());
}

std::string PreparedFolder::data_dir() const
{
    return root_ + "/kest-data-v15";
}

std::string PreparedFolder::native_dir() const
{
    return data_dir() + "/build/native";
}

std::string PreparedFolder::files_dir() const
{
    return data_dir() + "/extract/files";
}

std::string PreparedFolder::audio_driver_path() const
{
    return data_dir() + "/build/native-audio-driver/kest.bin";
}

std::string PreparedFolder::ready_path() const
{
    return data_dir() + "/ready";
}

std::string PreparedFolder::native_path(const std::string& name) const
{
    return native_dir() + "/" + name;
}

bool PreparedFolder::write_native(const std::string& name, const Bytes& bytes) const
{
    return write_file(native_path(name), bytes);
}

bool PreparedFolder::write_container(const std::string& name, const char magic[4], const Bytes& payload) const
{
    return write_native(name, container(magic, payload));
}

bool PreparedFolder::write_fixed(const std::string& name, const char magic[4], const Bytes& payload) const
{
    return write_native(name, fixed_payload(magic, payload));
}

bool PreparedFolder::pin_fixed(const std::string& name) const
{
    Bytes bytes = read_file(native_path(name));
    // A file of just the magic passes and pins the digest of an empty payload; a 10-byte file is
    // hashed over its last 6 bytes.
    if (bytes.size() < 4)
        return false;
    Bytes payload(bytes.begin() + 4, bytes.end());
    return port_pin_set(name.c_str(), digest_text(fnv1a64(payload)));
}

bool PreparedFolder::write_pinned_fixed(const std::string& name, const char magic[4], const Bytes& payload) const
{
    // A failed write short-circuits the pin, so the settings table is not touched for a file that
    // was not written.
    return write_fixed(name, magic, payload) && port_pin_set(name.c_str(), digest_text(fnv1a64(payload)));
}

bool PreparedFolder::write_audio_driver(const Bytes& bytes) const
{
    return write_file(audio_driver_path(), bytes);
}

bool PreparedFolder::write_ready() const
{
    return write_file(ready_path(), Bytes {});
}

bool PreparedFolder::write_rom_file(const std::string& relative, const Bytes& bytes) const
{
    return write_file(files_dir() + "/" + relative, bytes);
}

} // namespace kit
