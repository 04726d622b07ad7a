// The ROM file layer: reads LZ77 files of the extracted ROM tree into destinations registered beforehand.
//
// The tree's root is the folder named by KEST_FILES, or "extract/files" below the working folder when it is
// unset or empty. Game logic may only decode into a destination registered with port_file_register, and never beyond
// its registered capacity. Violations are reported through port_task_fault (fault_latch.h); outside a guarded step the
// function then answers 0.
#pragma once

#include <cstdint>
#include <string>

// One registered destination and its capacity in bytes.
struct FileDestination {
    void* pointer;
    uint64_t capacity;
};

// Registered destinations at most.
inline constexpr uint32_t kFileDestinationCount = 128;
// The current directory holds at most this many characters plus its terminator.
inline constexpr uint32_t kAssetDirectorySize = 256;
// A full file path must stay below this many characters.
inline constexpr uint64_t kAssetPathLimit = 1024;
// The accepted lengths of a ROM file read by File_UnpackTo.
inline constexpr uint64_t kAssetMinLength = 4;
inline constexpr uint64_t kAssetMaxLength = 32u * 1024u * 1024u;

// Forgets every destination, the files kept by File_UnpackKept and the current directory (before each battle).
void port_file_clear_regions();
// How many times port_file_clear_regions has run (each battle's preparation and each reset of the file layer): a
// reader that remembers a file's absence keeps it for as long as this stays the same.
uint32_t port_file_clear_count();
// Registers a destination, or replaces the capacity of one registered before; a 129th distinct pointer faults
// "native file destination registry full". The pointer and capacity are not checked; a capacity of 0 makes the
// destination count as unregistered.
void port_file_register(void* pointer, uint64_t capacity);
// Sets the directory relative paths start from (leading '/' skipped). 1, or 0 after the fault "invalid asset
// directory" (null, "..", ':' or '\\') or "asset directory too long" (256 characters or more).
int FS_ChangeDir(const char* path);
// Decodes the ROM file at `path` ("/a/b" from the root, else from the current directory) into a registered
// destination. Answers the decoded size raised to the next multiple of 16, or 0 after a fault.
uint32_t File_UnpackTo(void* destination, const char* path);
// File_UnpackTo for files read again and again (the map view's set-up at each opening of a map): the decoded output
// is kept with the file's stamp (platform::file_stamp), and a later read of the same full path (so from the same data
// folder) into the same capacity while the file shows the same stamp copies it instead of reading and decoding the
// file again. port_file_clear_regions (each battle's preparation and each reset of the file layer) forgets them all.
// Faults as File_UnpackTo; a failed read keeps nothing. At most 32 files are kept (the one kept longest replaced
// first).
uint32_t File_UnpackKept(void* destination, const char* path);

// The root of the extracted ROM tree: KEST_FILES, or "extract/files" when it is unset or empty.
std::string port_files_root();
// The current directory (no leading slash; empty after a reset).
const char* port_file_directory();
