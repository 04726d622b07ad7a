// The keys of the factory list (the build menu of a production site).
#pragma once

struct MenuButton;

// The keys of the factory list, once per frame with `menu` the selected button (the one A confirms). The list shows
// two columns of 7 entries (0..6 and 7..13). Up and Down move within a column and wrap between its top and bottom
// on a fresh press only; with more than 7 entries Left and Right move between the columns (never past the last
// entry). The entry is then selected (its on-select callback runs when it changed); a newly pressed A confirms
// `menu`, else a newly pressed B cancels the selection.
void BuildMenu_OnKeys(MenuButton* menu);
