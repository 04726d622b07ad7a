// The crash test of a kind of save: its writer is stopped, as a kill would stop it, after each change it makes on
// disk (the ".tmp" file written, each rename, each removal), on a file system whose rename replaces its target and
// on one whose rename does not. Each time the next start must read the last completed save (the new one once its
// ".tmp" file has been renamed onto the name, else the old one), nothing lost, and a later save must go through and
// leave neither ".tmp" nor ".bak" behind.
#pragma once

#include "game/saves/save_files.h"
#include "platform/fs.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace save_crash {

struct SaveKind {
    // The file the writer replaces.
    std::string file;
    // Stores `value` (1..3) through the game's own writer; 1 on success.
    std::function<int(uint32_t value)> save;
    // Starts the game anew (every module reset) and answers the value that its own readers find (0: none).
    std::function<uint32_t()> restart_and_read;
    // Removes every file of the kind (between two runs of the test).
    std::function<void()> clear;
};

inline void expect_every_stop_keeps_the_last_save(const SaveKind& kind)
{
    for (const bool keep_target : { false, true }) {
        uint32_t stops = 0;
        for (uint32_t change = 1;; ++change) {
            const std::string label = std::string(keep_target ? "rename keeps its target" : "rename replaces")
                + ", stopped after change " + std::to_string(change);
            SCOPED_TRACE(label);
            kind.clear();
            port_save_file_renames_keep_target(keep_target);
            ASSERT_EQ(kind.save(1), 1);
            port_save_file_stop_after(change);
            kind.save(2);
            const bool stopped = port_save_file_stopped();
            port_save_file_stop_after(0);
            // The new content is complete once its ".tmp" file has been renamed onto the name.
            const uint32_t last = platform::file_exists(kind.file + ".tmp") ? 1u : 2u;
            EXPECT_EQ(kind.restart_and_read(), last);
            port_save_file_renames_keep_target(keep_target);
            ASSERT_EQ(kind.save(3), 1);
            EXPECT_FALSE(platform::path_exists(kind.file + ".tmp"));
            EXPECT_FALSE(platform::path_exists(kind.file + ".bak"));
            EXPECT_EQ(kind.restart_and_read(), 3u);
            if (!stopped)
                break;
            ++stops;
        }
        port_save_file_renames_keep_target(false);
        // Written and renamed; with a rename that keeps its target also moved aside, renamed and the ".bak" removed.
        EXPECT_GE(stops, keep_target ? 4u : 2u);
    }
}

} // namespace save_crash
