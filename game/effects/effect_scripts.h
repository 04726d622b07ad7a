// The program functions that the effect scripts of tilefx.bin, capture.bin, objectfx.bin and blastfx.bin call, by
// the handheld name of the function each replaces. The program installs them into the effect files' binding
// (port_effect_script_functions_install) before the files are loaded.
#pragma once

#include "game/effects/effect_files_tables.h"

// Every slot whose function exists in the map effects.
EffectScriptFunctions port_effect_script_functions();
