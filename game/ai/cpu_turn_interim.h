// Stand-ins of two small services that the computer player's turn driver calls, until their owners are built
// (INTERIM.md): whether the map counts as a free battle for the map-type checks (the map catalog does not carry the
// map-type byte yet), and whether a campaign event script is running (no campaign controller exists yet).
#pragma once

// 1 on a free battle (Versus and Design Room test battles), else 0.
int func_0209dec0();
// 1 while a campaign event script runs; always 0 for now.
int EventScript_IsRunning();
