// The intro's own data from intro_data_v2.bin, bound to this program: the 63 scripts with their function
// references checked against the handheld addresses they name and turned into native functions, the four layer
// groups with their map buffers, the resource names, the map-size tables and the entry table.
#pragma once

#include "game/intro/intro_tasks.h"
#include "game/intro/intro_video.h"

#include <cstdint>

// Scripts of four commands, the entry script of five, resource names of 4 and of up to 18 bytes, layer groups,
// rows of the entry table.
inline constexpr uint32_t kIntroScripts = 62;
inline constexpr uint32_t kIntroScriptCommands = 4;
inline constexpr uint32_t kIntroEntryScriptCommands = 5;
inline constexpr uint32_t kIntroShortNames = 36;
inline constexpr uint32_t kIntroLongNames = 8;
inline constexpr uint32_t kIntroLongNameBytes = 18;
inline constexpr uint32_t kIntroLayerGroups = 4;
inline constexpr uint32_t kIntroEntryRows = 24;
inline constexpr uint32_t kIntroEntryColumns = 7;
// Items the runtime asks of the file.
inline constexpr uint32_t kIntroRuntimeItems = 116;
// Key of the entry script.
inline constexpr uint32_t kIntroEntryScriptKey = 0x022be818;
// Bytes of each of the four handheld map buffers of the layer groups.
inline constexpr uint32_t kIntroMapBufferBytes = 8192;

// The binding's shared homes, zero at program start.
struct IntroBindingState {
    // The four handheld map buffers the layer descriptors name (0x02177b08 + 0x1000 * i).
    uint8_t B_data_02177b08[kIntroMapBufferBytes] = {};
    uint8_t B_data_02178b08[kIntroMapBufferBytes] = {};
    uint8_t B_data_02179b08[kIntroMapBufferBytes] = {};
    uint8_t B_data_0217ab08[kIntroMapBufferBytes] = {};
    // The entry table: per entry task its selector, W1, W2, T1, T2, T3, T4.
    int32_t intro_entry_table[kIntroEntryRows][kIntroEntryColumns] = {};
};
extern IntroBindingState intro_binding_state;

// Opens the file, reads the 116 items, binds the scripts and layer descriptors and copies the entry table. 1, or 0
// on any failure (the file is closed in every case; what was bound before a refusal stays).
[[nodiscard]] int B_LoadIntroData();
// B_LoadIntroData for the data check: 1 when the file loads and binds, else 0 after one "Native data:
// intro_data_v2.bin ..." line on standard error and in the log (or the opener's line) saying what is wrong.
[[nodiscard]] int port_intro_data_check();
// The bound script of `key`, the entry script included; null for a key the file does not give.
const IntroCommand* intro_script(uint32_t key);
// The resource name of `key`; null for a key the file does not give.
const char* intro_name(uint32_t key);
// The layer group of `key` (four descriptors); null for another key.
const IntroLayer* intro_layer_group(uint32_t key);
// Returns every native home to zero (program start).
void port_intro_binding_reset();
