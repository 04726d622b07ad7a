// File system services of the port's OS layer. Paths are UTF-8 everywhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// True when path names an existing regular file.
bool file_exists(const std::string& path);
// One state of a file as the system describes it without reading it: its length, its last writing (in the system's
// finest unit) and, where the system has them, the device and file number it lies at. A file written or replaced
// between two looks shows another stamp, unless its length stayed and the writing fell within the same tick of the
// file system's clock onto the same file number.
struct FileStamp {
    uint64_t size = 0;
    int64_t written = 0;
    uint64_t device = 0;
    uint64_t number = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the regular file at path (links followed); false when there is none.
bool file_stamp(const std::string& path, FileStamp* stamp);
// True when path names an existing directory.
bool dir_exists(const std::string& path);
// True when something other than a regular file is there, links followed: a folder, a FIFO, a device; false when
// nothing is there or a link leads nowhere.
bool other_than_file_exists(const std::string& path);
// True when anything exists under the name (a file, a folder or anything else).
bool path_exists(const std::string& path);
// True when path names a symbolic link or (Windows) any other reparse point; false when nothing is there.
bool path_is_link(const std::string& path);
// Full path of the running executable, or "" when the system cannot tell.
std::string executable_path();
// The current working directory, or "" on failure.
std::string current_dir();
// Changes the current working directory; false on failure.
bool set_current_dir(const std::string& path);
// Creates one directory (the parent must exist); true when it exists afterwards.
bool make_dir(const std::string& path);
// Creates one new directory; false when anything of that name exists already or it cannot be made (errno says
// why).
bool make_new_dir(const std::string& path);
// Creates a directory and any missing parents; true when it exists afterwards.
bool make_dirs(const std::string& path);
// Removes a file; true on success.
bool remove_file(const std::string& path);
// Renames a file, replacing the target when it exists; true on success.
bool rename_file(const std::string& from, const std::string& to);
// Renames a file or folder onto a name that nothing has; false when something of that name exists or the rename
// fails (errno says why).
bool rename_new(const std::string& from, const std::string& to);
// Removes a directory tree; true when nothing is left. A link in it (or at `path`) is removed, never followed.
bool remove_tree(const std::string& path);
// True when Windows takes the file name `name` (one part of a path) for a device in every folder: CON, PRN, AUX,
// NUL, CONIN$, CONOUT$, COM and LPT with a digit 0..9 or a superscript 1..3, in any case, alone or before a period,
// blanks before the period included ("CON .txt"). Checked on every system, so that nothing made here fails there.
bool reserved_device_name(const std::string& name);
// Names (not paths) of the entries of a directory, sorted; empty on failure.
std::vector<std::string> list_dir(const std::string& path);
// fopen with a UTF-8 path. A mode that only reads ("rb") opens a regular file alone, as open_input_file does
// without a size bound: a FIFO or a device is refused at once (errno EINVAL) instead of being waited on or read
// without end.
std::FILE* open_file(const std::string& path, const char* mode);

// What open_input_file found at a path.
enum class InputOpen { Opened, Missing, NotRegular, TooLarge, Unreadable };
// A file opened for reading by open_input_file.
struct InputFile {
    std::FILE* file = nullptr; // open for reading ("rb") when status is Opened; the caller closes it
    uint64_t size = 0; // its length when opened, or when refused as too large
    InputOpen status = InputOpen::Missing;
    int error = 0; // the system's errno behind a failed open (ENOENT, EINVAL for another kind, EFBIG for too large)
};
// Opens an existing file for reading, links followed, without waiting on a FIFO or a device. Tells "not there"
// (Missing: no such entry, or a link that leads nowhere) from "there but not to be read": anything but a regular
// file (NotRegular), a file longer than max_size bytes (TooLarge), or one the system does not open (Unreadable:
// no permission, an input error, under Windows a sharing violation while another program holds it).
InputFile open_input_file(const std::string& path, uint64_t max_size);
// The reason of a failed open_input_file in a few English words: "no such file", "not a regular file", "larger than
// N bytes", or the system's own text for the error.
std::string input_open_reason(const InputFile& input, uint64_t max_size);
// Creates the file at path for writing ("wb") only when nothing of that name exists, a link included, dangling or
// not; never writes through a link. nullptr on failure (errno says why; EEXIST when the name is taken).
std::FILE* create_new_file(const std::string& path);
// Opens the temporary file of a whole-file write: removes what an earlier, stopped write left at path (a file, or a
// link itself, never what it points to; never a folder) and creates the file anew as create_new_file does.
std::FILE* create_fresh_file(const std::string& path);
// Opens a file that is written in place (a log): creates it when missing, empties it unless append. Refuses a link
// at path (never written through; errno ELOOP), anything but a regular file (a FIFO or a device is not waited on;
// errno EINVAL) and a file with more than one name (a hard link; errno EMLINK). nullptr on failure.
std::FILE* open_output_file(const std::string& path, bool append);
// Flushes a file opened for writing through the C library and the system's caches to the disk; true on success.
bool flush_file_to_disk(std::FILE* file);
// The folder part of a path ("" when it has none), accepting '/' and the native separator.
std::string parent_dir(const std::string& path);
// The native path separator.
char path_separator();

} // namespace platform
