// The intro runtime's fault latch. The first failure of a run of the opening scenes (of the intro's logic or its
// hardware model) is latched there through the fault latch (port_fault_keep(intro_fault(), ...)), later ones are
// dropped, the failing operation returns, and the runtime reports the frame as failed. The runtime is apart from the
// game's task runtime, so a failure of the opening never halts the game: the boot sequence's caller reports the text
// once (the front end's "Boot sequence skipped: ..." line in the log and on standard error, or the intro preview's
// message) and goes on without the opening.
#pragma once

#include "game/shell/base/fault_latch.h"

// The latch of the intro runtime.
FaultLatch* intro_fault();
// Clears the latch (each start of the runtime).
void intro_error_clear();
