// The intro data file `intro_data_v2.bin` as its reader sees it, and the checks that turn its script commands and
// layer descriptors into native ones.
//
// File (little-endian): the magic "KEI1", a u32 record count N (1..4,096), then N records back to back, each a u32
// key (the item's handheld address), a u32 length L (1..1,048,576) and L bytes of payload. Keys increase and records
// do not overlap: each key is at least the previous key plus the previous length, and key + length stays within
// 2^32. Nothing follows the last record.
//
// A reader asks for a fixed list of items in increasing key order; a request is met only by a record of the same key
// and exactly the same length (and, where asked, a payload holding a zero byte). Records nobody asked for are
// skipped.
#pragma once

#include <cstdint>
#include <cstdio>

// The file's name in the prepared data folder.
inline constexpr const char* kIntroDataFile = "intro_data_v2.bin";
// Limits of the file.
inline constexpr uint32_t kIntroDataMaxRecords = 4096;
inline constexpr uint32_t kIntroDataMaxLength = 1048576;
// Bytes of one file script command and one file layer descriptor.
inline constexpr uint32_t kIntroFileCommandBytes = 8;
inline constexpr uint32_t kIntroFileLayerBytes = 20;

// One item a reader wants.
struct IntroDataRequest {
    uint32_t key;
    uint64_t length;
    void* destination;
    uint32_t nul_required; // non-zero: the payload must hold a zero byte
};

// Reads the whole file against `requests` (keys strictly increasing). 1 when every request was met and the file
// ended after its last record; 0 otherwise. Bad arguments (a null file or list, no requests, a request without a
// destination or length, keys out of order) answer 0 leaving the destinations alone; any later failure zero-fills
// every destination over its requested length.
int port_intro_data_read(std::FILE* file, const IntroDataRequest* requests, uint32_t count);

// The native function a script command of types 2 to 4 runs.
struct IntroTask;
using IntroTaskFunction = void (*)(IntroTask*);

// Checks one file command (i16 type, i16 argument, u32 value) against its place in a script: types 0, 1, 14 and
// 16 only where the place has no function (`expected_address` 0 and `native` null), 14 with a non-negative
// argument, the value passing through; types 2 to 4 only where it has one, with the value equal to
// `expected_address`, the value becoming the native function. 1 and the native form, or 0 for any other type or
// mismatch (outputs then untouched).
int port_intro_decode_command(const uint8_t* file_command, uint32_t expected_address, IntroTaskFunction native,
    int16_t* type, int16_t* argument, uint64_t* value);

// Checks one file layer descriptor (u8 kind, u8 background 0..3, 2 bytes padding, u32 character base offset, u32
// second offset, u32 map address, u8 screen size 0..3, 3 bytes padding): the map address must be
// `expected_map_address`. 1 and the fields, or 0 (outputs then untouched).
int port_intro_decode_layer(const uint8_t* file_descriptor, uint32_t expected_map_address, uint8_t* kind,
    uint8_t* background, uint64_t* character_base, uint64_t* second_offset, uint8_t* screen_size);
