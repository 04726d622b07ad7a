// A reader of ZIP archives from a well-kept library: minizip (Debian's libminizip-dev natively; for Windows built
// from Debian's minizip source package over zlib, see cmake/KestWindowsRuntime.cmake). Members are yielded in the
// archive's order with what the archive states about them, and read in blocks; nothing is held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct ZipEntry {
    std::string name; // the member's name as the archive records it
    bool directory; // the name ends with '/'
    bool encrypted;
    uint32_t unix_type; // the Unix file type bits (mode & 0170000) when a Unix system made the entry, else 0
    uint64_t size; // the stated uncompressed size
};

class ZipReader {
public:
    // Opens the archive; error() says why when that failed.
    explicit ZipReader(const std::string& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Moves to the next member (the first on the first call) and describes it; false at the end or on an error
    // (error() is then not empty).
    bool next(ZipEntry* entry);
    // Reads the current member in blocks to `sink` (which answers false to stop). False when the library fails,
    // the data does not match its CRC, or the member yields more or fewer bytes than stated (error() says which);
    // a stop by the sink answers false with error() empty.
    bool read(const std::function<bool(const uint8_t* bytes, size_t size)>& sink);
    const std::string& error() const { return error_; }

private:
    void* archive_;
    bool started_;
    uint64_t stated_;
    std::string error_;
};

} // namespace platform
