// A prepared data folder laid out as the setup worker leaves it:
//   <root>/kest-data-v15/ready
//   <root>/kest-data-v15/build/native/<prepared files>
//   <root>/kest-data-v15/build/native-audio-driver/kest.bin
//   <root>/kest-data-v15/extract/files/<extracted ROM tree>
// Writers of each prepared file add their methods here (or write through write_native).
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <string>

namespace kit {

class PreparedFolder {
public:
    // Creates kest-data-v15/build/native and kest-data-v15/extract/files below `root` (no files yet).
    explicit PreparedFolder(const std::string& root);

    const std::string& root() const { return root_; }
    std::string data_dir() const; // <root>/kest-data-v15
    std::string native_dir() const; // <root>/kest-data-v15/build/native
    std::string files_dir() const; // <root>/kest-data-v15/extract/files
    std::string audio_driver_path() const; // <root>/kest-data-v15/build/native-audio-driver/kest.bin
    std::string ready_path() const; // <root>/kest-data-v15/ready
    std::string native_path(const std::string& name) const; // native_dir() + "/" + name

    // Writes build/native/<name>; false on failure.
    bool write_native(const std::string& name, const Bytes& bytes) const;
    // Writes a checksummed container build/native/<name>.
    bool write_container(const std::string& name, const char magic[4], const Bytes& payload) const;
    // Writes a fixed-payload file build/native/<name> (not pinned; see pin_fixed).
    bool write_fixed(const std::string& name, const char magic[4], const Bytes& payload) const;
    // Pins, through port_pin_set, the digest of the fixed-payload file build/native/<name> as written: the
    // FNV-1a-64 of everything after its 4-byte magic. False when the file is missing or shorter than the magic,
    // or when the settings table has no key `name`.
    bool pin_fixed(const std::string& name) const;
    // write_fixed, then pins the digest of `payload` itself (the bytes just written, not read back): false when
    // the write fails or the settings table has no key `name`.
    bool write_pinned_fixed(const std::string& name, const char magic[4], const Bytes& payload) const;
    // Writes the sound driver pack.
    bool write_audio_driver(const Bytes& bytes) const;
    // Writes the `ready` marker.
    bool write_ready() const;
    // Writes a file of the extracted ROM tree, at a path relative to extract/files.
    bool write_rom_file(const std::string& relative, const Bytes& bytes) const;

private:
    std::string root_;
};

} // namespace kit
