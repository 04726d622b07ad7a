// A stand-in for the launcher's children in the window tests: started with "-qv" or "-s" it plays the game and
// records its arguments, the launcher's five variables and its whole command line in child-record.txt of its folder,
// ending with the status written in child-exit.txt (0 without it); started with a ROM path and "." it plays the setup
// worker, writing kest-setup.log with progress lines and, unless the ROM's name holds "fail", a data folder that the
// launcher takes as ready; started with "--import-save" or "--check-retail-save" and a staged save's name it plays
// the game's import, recording its arguments, the save format, the staged file's bytes and whether it is writable,
// printing child-log.bin to its log and ending with the status of child-exit.txt; started with "--update-check" or
// "--update-apply" it plays the updater, appending its arguments to update-record.txt and ending with the status of
// child-exit.txt (a check) or 0 (an apply).
#include "launcher/launcher_game.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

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

std::string read_text(const std::string& path)
{
    std::string text;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return text;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, count);
    std::fclose(file);
    return text;
}

int exit_status()
{
    std::FILE* exit_file = platform::open_file("child-exit.txt", "rb");
    if (exit_file == nullptr)
        return 0;
    unsigned long code = 0;
    if (std::fscanf(exit_file, "%lu", &code) != 1)
        code = 0;
    std::fclose(exit_file);
    return static_cast<int>(code);
}

int play_import(const std::string& option, const std::string& staged)
{
    const char* format = std::getenv("KEST_SAVE_FORMAT");
    std::FILE* writable = platform::open_file(staged, "r+b");
    std::string record = "arg " + option + "\nstaged " + staged
        + "\nKEST_SAVE_FORMAT=" + (format != nullptr ? format : "<unset>") + "\nbytes " + read_text(staged)
        + "\nwritable " + (writable != nullptr ? "yes" : "no") + "\n";
    if (writable != nullptr)
        std::fclose(writable);
    write_file("child-record.txt", record);
    const std::string log = read_text("child-log.bin");
    std::fwrite(log.data(), 1, log.size(), stdout);
    return exit_status();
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
    record += std::string("line ") + GetCommandLineA() + "\n";
    write_file("child-record.txt", record);
    std::printf("game stand-in output\n");
    return exit_status();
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

int play_updater(int argc, char** argv)
{
    std::string record = read_text("update-record.txt");
    for (int i = 1; i < argc; ++i)
        record += std::string(i > 1 ? " " : "") + argv[i];
    write_file("update-record.txt", record + "\n");
    return std::string(argv[1]) == "--update-check" ? exit_status() : 0;
}

} // namespace
} // namespace launcher_child_standin

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "-qv" || std::string(argv[i]) == "-s")
            return launcher_child_standin::play_game(argc, argv);
    if (argc == 3 && (std::string(argv[1]) == "--import-save" || std::string(argv[1]) == "--check-retail-save"))
        return launcher_child_standin::play_import(argv[1], argv[2]);
    if (argc >= 2 && (std::string(argv[1]) == "--update-check" || std::string(argv[1]) == "--update-apply"))
        return launcher_child_standin::play_updater(argc, argv);
    if (argc == 3 && std::string(argv[2]) == ".")
        return launcher_child_standin::play_worker(argv[1]);
    return 2;
}
