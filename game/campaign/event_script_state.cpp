/*
 * Defines the single shared instances of the script and text state.
 */
#include "game/campaign/event_script_state.h"

EventScriptState event_script;
EventTextState data_022977a4;
