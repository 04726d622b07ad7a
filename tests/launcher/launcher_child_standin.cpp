// A stand-in for the launcher's children in the window tests: started with "-qv" or "-s" it plays the game and
// records its arguments and the launcher's five variables in child-record.txt of its folder, ending with the
// status written in child-exit.txt (0 without it); started with a ROM path and "." it plays the setup worker,
// writing kest-setup.log with progress lines and, unless the ROM's name holds "fail", a data folder that the
// launcher takes as ready.
#include "launcher/launcher_game.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace launcher_child_standin {
namespace {

void write_file(const std::string& path, const std::string& text)
{
    std::FILE* file = platform::open_file(path, "wb");
    if (file == nullptr)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

int play_game(int argc, char** argv)
{
    std::string record;
    for (int i = 1; i < argc; ++i)
        record += std::string("arg ") + argv[i] + "\n";
    for (const char* name : { "KEST_INPUT_BINDINGS", "KEST_SCREEN_LAYOUT", "KEST_SAVE_FORMAT", "KEST_FREE_TRANSPORT",
             "KEST_LAUNCHER_WORKDIR" }) {
        const char* value = std::getenv(name);
        record += std::string(name) + "=" + (value != nullptr ? value : "<unset>") + "\n";
    }
    write_file("child-record.txt", record);
    std::printf("game stand-in output\n");
    std::FILE* exit_file = platform::open_file("child-exit.txt", "rb");
    if (exit_file == nullptr)
        return 0;
    unsigned long code = 0;
    if (std::fscanf(exit_file, "%lu", &code) != 1)
        code = 0;
    std::fclose(exit_file);
    return static_cast<int>(code);
}

int play_worker(const std::string& rom)
{
    std::FILE* log = platform::open_file("kest-setup.log", "wb");
    if (log == nullptr)
        return 1;
    std::fprintf(log, "Setup stand-in on %s\r\n@@KEST_PROGRESS@@ 5 Verifying\r\n", rom.c_str());
    std::fflush(log);
    if (rom.find("fail") != std::string::npos) {
        std::fprintf(log, "Setup failed: stand-in\r\n");
        std::fclose(log);
        return 1;
    }
    for (const LauncherDataEntry& entry : launcher_data_entries()) {
        std::string path = entry.path;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        if (entry.folder) {
            platform::make_dirs(path);
        } else {
            platform::make_dirs(platform::parent_dir(path));
            write_file(path, "x");
        }
    }
    std::fprintf(log, "@@KEST_PROGRESS@@ 100 Game data ready\r\n");
    std::fclose(log);
    return 0;
}

} // namespace
} // namespace launcher_child_standin

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "-qv" || std::string(argv[i]) == "-s")
            return launcher_child_standin::play_game(argc, argv);
    if (argc == 3 && std::string(argv[2]) == ".")
        return launcher_child_standin::play_worker(argv[1]);
    return 2;
}
