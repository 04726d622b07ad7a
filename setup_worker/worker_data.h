// The worker's own data files: the expected ROM digest, the symbol and data lists of the supported image, and the
// layout lists of the prepared files. They travel inside the worker's executable (embedded at build time from the
// folder named by KEST_WORKER_DATA) and are read by their path below the data root, e.g. "config/KEVO/rom.sha1".
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace setup {

// One data file the run needs: its path below the data root and what it is for.
struct WorkerDataFile {
    const char* path;
    const char* purpose;
};

// Every data file of the worker, in a fixed order.
const std::vector<WorkerDataFile>& worker_data_files();

// A file embedded in the executable.
struct EmbeddedDataFile {
    const char* path;
    const uint8_t* bytes;
    size_t size;
};

// The data root: the contents of the worker's data files by path.
class WorkerData {
public:
    // The embedded files.
    static WorkerData from_embedded(const EmbeddedDataFile* files, size_t count);
    // The known data files that exist below `root` (a folder laid out like the data root).
    static WorkerData from_folder(const std::string& root);
    // Adds the known data files that exist below `root`, each in place of one of the same path. Throws SetupError
    // naming a file that is there but not a regular file, longer than 16 MiB or unreadable.
    void add_folder(const std::string& root);

    void add(const std::string& path, std::string content) { files_[path] = std::move(content); }
    // The content of a file, nullptr when it is absent.
    const std::string* find(const std::string& path) const;
    // The content of a file; throws SetupError naming the file when it is absent.
    const std::string& text(const std::string& path) const;
    // Throws SetupError naming each known data file that is absent and what it is for.
    void require_all() const;

private:
    std::map<std::string, std::string> files_;
};

} // namespace setup
