#!/usr/bin/env python3
"""Cases of check_opens.py: which calls count as a raw file open, where they are allowed, and a planted one that
fails the check of a whole tree."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_opens  # noqa: E402
from source_scan import run_check, write  # noqa: E402

# (name, path, source, the raw opens found as (line, what))
CASES = [
    ("std_fopen", "game/a.cpp", 'std::FILE* f = std::fopen(path.c_str(), "rb");\n', [(1, "fopen")]),
    ("bare_fopen", "game/a.cpp", 'FILE* f = fopen(name, "wb");\n', [(1, "fopen")]),
    ("global_fopen", "setup_worker/a.cpp", "\nauto f = ::fopen(name, mode);\n", [(2, "fopen")]),
    ("freopen", "tools/a.cpp", 'std::freopen("log", "w", stderr);\n', [(1, "freopen")]),
    ("wide_fopen", "launcher/a.cpp", 'FILE* f = _wfopen(name, L"rb");\n', [(1, "_wfopen")]),
    ("ifstream", "tests/a.cpp", "std::ifstream in(path, std::ios::binary);\n", [(1, "ifstream")]),
    ("ofstream", "tools/fixture_kit/a.cpp", "std::ofstream out(path);\n", [(1, "ofstream")]),
    ("fstream_header", "game/a.h", "#include <fstream>\n", [(1, "<fstream>")]),
    ("posix_open", "game/a.cpp", "int fd = ::open(path, O_RDONLY);\n", [(1, "open")]),
    ("posix_open_flags", "game/a.cpp", "int fd = open(path, O_WRONLY | O_CREAT, 0644);\n", [(1, "open")]),
    ("create_file", "setup_worker/a.cpp", "HANDLE h = CreateFileW(name, GENERIC_READ, 0, nullptr, 3, 0, nullptr);\n",
     [(1, "CreateFileW")]),
    ("sdl_file", "game/port/a.cpp", 'SDL_RWops* rw = SDL_RWFromFile(name, "rb");\n', [(1, "SDL_RWFromFile")]),
    ("through_the_platform", "game/a.cpp", 'std::FILE* f = platform::open_file(path, "rb");\n', []),
    ("member_open", "setup_worker/a.cpp", "lock.open(path);\ndriver->open(path.c_str());\n", []),
    ("local_function_open", "tests/a.cpp", "void open(uint32_t id);\nopen(3);\n", []),
    ("string_stream", "tools/a.cpp", "std::istringstream in(text);\n#include <sstream>\n", []),
    ("comment_and_string", "game/a.cpp", '// fopen would accept a folder\nconst char* k = "fopen(";\n', []),
    ("platform_folder", "platform/fs_posix.cpp", 'return std::fopen(path.c_str(), mode);\n', []),
    ("launcher_platform_folder", "launcher/platform/a_win32.cpp", "HANDLE h = CreateFileW(name, 0, 0, 0, 0, 0, 0);\n",
     []),
    ("platform_named_elsewhere", "game/platform_x.cpp", 'std::fopen(path, "rb");\n', [(1, "fopen")]),
    ("allowed_call", "tests/launcher/launcher_window_test.cpp", "HANDLE h = CreateFileA(log, 0, 0, 0, 0, 0, 0);\n",
     []),
    ("allowed_file_other_call", "tests/launcher/launcher_window_test.cpp", 'std::fopen(log, "rb");\n',
     [(1, "fopen")]),
]


class RawOpenTest(unittest.TestCase):
    def test_cases(self):
        for name, path, source, want in CASES:
            with self.subTest(name):
                self.assertEqual(check_opens.raw_opens(path, source), want)


class PlantedTreeTest(unittest.TestCase):
    def test_planted_fopen_in_a_game_file_fails(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "platform/fs_posix.cpp", 'std::FILE* f = std::fopen(path.c_str(), mode);\n')
            write(root, "game/effects/ok.cpp", 'std::FILE* f = platform::open_file(path, "rb");\n')
            status, out = run_check(check_opens.main, root)
            self.assertEqual((status, out), (0, "check_opens: no raw file open outside the platform layer\n"))
            write(root, "game/effects/planted.cpp",
                       '#include <cstdio>\n\nstd::FILE* f = std::fopen(path.c_str(), "rb");\n')
            status, out = run_check(check_opens.main, root)
            self.assertEqual(status, 1)
            self.assertEqual(out, "game/effects/planted.cpp:3: raw file open `fopen`; open it with "
                                  "platform::open_file (platform/fs.h)\n")


if __name__ == "__main__":
    unittest.main()
