// The settings table of values that only a verified preparation of the user's ROM can supply: the digests of
// the fixed-payload prepared files, and later the other properties of the supported data. A value is either
// pinned or "not pinned". Values are pinned at build time (KEST_PINNED_VALUES) or, in tests, through
// port_pin_set. An unpinned digest skips only the digest comparison and says so once in the diagnostic log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PinnedEntry {
    const char* name; // the key, e.g. "presentation.bin"
    const char* description; // what the value is
};

// Every key the table knows, in a fixed order.
const std::vector<PinnedEntry>& port_pin_entries();

// The pinned text of a key, or nothing when it is not pinned (or unknown).
std::optional<std::string> port_pin_text(const char* name);
// The pinned 64-bit digest of a key; nothing when not pinned or not a hexadecimal number.
std::optional<uint64_t> port_pin_digest(const char* name);
// Pins a value (tests, and the build-time values); false for an unknown key.
bool port_pin_set(const char* name, const std::string& value);
// Makes a key unpinned again; false for an unknown key.
bool port_pin_clear(const char* name);
// Returns every key to its build-time state.
void port_pin_reset();

// The digest check of a fixed-payload file: 1 when the digest equals the pinned one, or when nothing is pinned
// (then the skip is logged once per call to the diagnostic log); 0 on a mismatch. The caller prints its own
// message for a mismatch.
int port_pin_check_digest(const char* name, uint64_t digest);
