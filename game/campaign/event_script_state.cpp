#include "game/campaign/event_script_state.h"

EventScriptSlot data_022977f0[kEventScriptSlotCount];
const EventCommand* gEventScriptQueue[kEventScriptQueueSize];
uint16_t gEventScriptOwnsInput;
uint16_t gEventScriptKeys;
uint8_t gEventSkipState;
uint16_t gEventTextMap[kEventTextMapWidth * kEventTextMapRows];
uint8_t data_022978e0[kEventLineOffsetsSize];
int32_t data_027c024c;
int32_t data_027c0240;
EventTextState data_022977a4;
uint8_t* data_02297790;
