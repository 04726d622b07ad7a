// The services the intro's own code expects of its handheld: a cache of ROM resources, copies and fills checked
// against the native region they land in, compressed resources, the commander pictures and palettes by id, and
// the intro clock. Every failure goes to the intro runtime's fault latch (intro_errors.h) and leaves its destination
// alone.
#pragma once

#include <cstdint>

// Entries of the resource cache, bytes of a name with its terminator, the largest resource.
inline constexpr uint32_t kIntroResourceSlots = 128;
inline constexpr uint32_t kIntroResourceNameBytes = 80;
inline constexpr uint64_t kIntroResourceMaxBytes = 2097152;
// Bytes of the staging area of background 3 and of the block map.
inline constexpr uint32_t kIntroBg3BufferBytes = 65536;
inline constexpr uint32_t kIntroBlockBufferBytes = 18432;
// Bytes of a commander picture as the intro copies it.
inline constexpr uint32_t kIntroCoPictureBytes = 16384;

// The two staging buffers, zero at program start.
struct IntroServicesState {
    uint8_t intro_bg3_buffer[kIntroBg3BufferBytes] = {};
    uint8_t intro_block_buffer[kIntroBlockBufferBytes] = {};
};
extern IntroServicesState intro_services;

// Bytes from `p` to the end of the native region that holds it (the work record, the two staging buffers, the
// screens' background and sprite character memory, palettes, layer maps and the four map buffers of the layer
// groups); 0 outside every region.
uint64_t intro_capacity(const void* p);

// The cached contents of a ROM resource ("quillsen/<name>", "pelmar/<name>" for the wallpapers "res_wall_..."),
// read once; null with the error latched when it cannot be had. `size` (may be null) receives its size.
const uint8_t* B_Ov004_GetResourceData(const char* name, uint64_t* size = nullptr);
// Copies a whole resource to `dst` (an id below 0x10000 goes to co_copy).
void B_Ov004_CopyResource(uintptr_t name_or_id, void* dst);
// Decodes the LZ77 stream from `data` (inside a cached resource) to the resource's end into `dst`.
void B_Data_Unpack(const void* data, void* dst);
void B_Ov004_UnpackResource(const char* name, void* dst);
// Commander n = id & 0xFFF (0..27): 0x1000..0x1FFF its picture (16,384 bytes decoded from "syogun/<file>"),
// 0x2000..0x2FFF the first 32 bytes of its palette row.
void co_copy(uint32_t id, void* dst);

// Checked copies and fills.
void B_Mem_Copy32(const void* src, void* dst, uint32_t length);
void B_Mem_Zero32(uint32_t value, void* dst, uint32_t length);
void B_TileMap_AddToEntries(void* map, uint32_t length, int32_t add);
void B_Bg_FillRect(void* map, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t value);

// The intro clock over the runtime's frame count.
void B_Ov004_StartClock(void* state);
void B_Ov004_ResetClock(void* state);
void B_Ov004_UpdateElapsedFrames(void* state);
// The handheld's system-timer ticks of the frames run: frames * 33,513,982 / 3,840.
uint64_t B_OS_GetTick();

// Frees every cached resource.
void port_intro_services_close();
