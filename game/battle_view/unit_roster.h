// The unit roster: the intelligence menu's page that lists the current player's units (transports followed by
// what they carry, two levels deep), sortable by hit points, fuel or ammunition, six rows at a time. Choosing a
// row moves the map cursor to the unit. It is menu kind 15 of the battle menus, which open it and return from it.
#pragma once

#include <cstdint>

// Entries the list holds at most, and rows shown at once.
inline constexpr uint32_t kRosterCapacity = 63;
inline constexpr uint32_t kRosterPageRows = 6;

// Sort columns.
inline constexpr int32_t kRosterSortType = 0;
inline constexpr int32_t kRosterSortHp = 1;
inline constexpr int32_t kRosterSortFuel = 2;
inline constexpr int32_t kRosterSortAmmo = 3;

// Pointer hot spots of the page (answered by port_menu_pointer_row).
inline constexpr int32_t kRosterBack = 32;
inline constexpr int32_t kRosterScrollUp = 33;
inline constexpr int32_t kRosterScrollDown = 34;
inline constexpr int32_t kRosterSortFirst = 35; // + sort column

struct UnitRoster {
    uint32_t roster_slots[kRosterCapacity]; // unit slots in list order
    int32_t roster_depth[kRosterCapacity]; // 0 on the map, 1 carried, 2 carried by a carried unit
    uint32_t roster_count; // entries in the list
    uint32_t roster_top; // first entry shown
    uint32_t roster_rows; // rows shown: min(count - top, 6)
    int32_t roster_sort; // kRosterSort...
    int32_t roster_reverse; // 1: the units on the map in reverse order
};

// The roster's state.
UnitRoster& port_unit_roster();

// Rebuilds the list from the current front's units with the current sort and direction.
void roster_rebuild();
// Appends a unit and, recursively, its cargo.
void roster_add(uint32_t slot, int32_t depth);
// Sort, direction and top row back to 0 (the intelligence menu's roster row).
void roster_reset_view();

// The page's keys, once per frame, with `row` the selected row.
void roster_input(int32_t row);
// The hot spot under a point (kRoster... codes), else the row under it, else -1.
int roster_pointer_row(int32_t x, int32_t y);
// A hot spot or row chosen by the pointer.
void roster_choose(int32_t row, int32_t confirm);
// A row confirmed: the map cursor to its unit (the menu stays closed); a row past the list returns to the
// intelligence menu.
void roster_confirm_row(int32_t row);

// Draws the page into the lower screen.
void roster_draw(uint32_t* pixels);

// The module's reset.
void port_unit_roster_reset();
