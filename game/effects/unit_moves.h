// The move animations of the units on the battle map: per unit type a cell file of animation sequences for the four
// directions and per unit type and army style a tile file, both in the ROM tree's "mu" folder (names from
// move_files of factory.bin), read through a cache of two type/style pairs, and one animation frame drawn at half
// size into a 256 x 192 screen buffer at an anchor point (the unit's foot point).
//
// Cell file (little-endian): u16 F (base of the frame tables), u16 Q (base of the direction table); at Q + 2d the
// offset from Q of direction d's sequence of 4-byte steps {u16 duration, u8 cell, u8 page}, ended by duration 0; at
// F + 512 page + 2 cell the offset from F of a cell list {u16 count, count 6-byte sprite entries, count u16 tile
// numbers}. A sprite entry: i8 y offset, shape byte (bits 6-7), x offset low bits, size byte (bits 6-7 size, bit 0
// x offset bit 8, bit 4 horizontal flip, bit 5 vertical flip), 2 bytes not used. A sprite's pixels start at byte
// 32 x tile of the tile file, rows of width / 2 bytes at 4 bits per pixel.
#pragma once

#include <cstdint>

// Capacities of the cached files.
inline constexpr uint32_t kMoveCellFileCapacity = 4096;
inline constexpr uint32_t kMoveTileFileCapacity = 65536;

// Draws the frame of a unit type's move animation for an army style (1..5) and direction (0..3) anchored at (x, y):
// 0 drawn (or nothing to draw), -1 on any error. The first caps every step's duration at 4 frames, the second uses
// the stored durations.
int port_map_moving_draw(
    uint32_t* pixels, uint32_t type, uint32_t style, uint32_t direction, int32_t x, int32_t y, uint32_t frame);
int port_map_moving_draw_retail(
    uint32_t* pixels, uint32_t type, uint32_t style, uint32_t direction, int32_t x, int32_t y, uint32_t frame);
int moving_draw(uint32_t* pixels, uint32_t type, uint32_t style, uint32_t direction, int32_t x, int32_t y,
    uint32_t frame, int retail);
// Reads "<root>/mu/<name>" into a buffer, at most `capacity` bytes; 0 with the length read, or -1 for a path of 1024
// characters or more, a file that cannot be opened or an empty read.
int move_read(const char* name, uint8_t* buffer, uint32_t capacity, uint64_t* length);
// How many times the cache has been refilled since the reset.
uint32_t port_move_cache_refills();
// The module's reset: an empty cache (new run, each test).
void port_unit_moves_reset();
