// Supply and repair shown on the map: a small sprite pops up over the served unit while a counting sound runs for
// a time that grows with the amount served. The computer player's supply and repair actions use it during the
// playback, and the start-of-turn repair and resupply of every player's units is queued here one popup per unit
// (the daily service queue) and played by the main loop before the next player acts. The same sprite sheet gives
// the held-unit popups of the unload presentation.
#pragma once

#include <cstdint>

struct PortRetailAiSprite;

// One popup.
struct ServicePopup {
    int16_t x;
    int16_t y;
    int32_t remaining; // the amount still to count
    int32_t step; // amount counted per frame
    uint8_t look; // 1 repair look, 0 supply look
    uint8_t hold; // frames to hold before counting
    int32_t closes; // non-zero: call the end operation when the count is over
};

// The service presentation's operations (all four required).
struct ServicePresentationOps {
    int (*begin)(const ServicePopup* popup); // 0 = failure
    int (*update)(const ServicePopup* popup); // 0 = failure
    void (*end)(const ServicePopup* popup);
    void (*counting_sound)(int on);
};

// One queued daily popup.
struct DailyService {
    int32_t x;
    int32_t y;
    int32_t amount;
    int32_t kind;
};
inline constexpr uint32_t kDailyServiceCapacity = 128;

// Popup stages.
enum ServicePopupStage : uint8_t {
    kPopupIdle = 0,
    kPopupBegin = 1,
    kPopupCamera = 2,
    kPopupHold = 3,
    kPopupCount = 4,
};

// --- The presentation and the two services -----------------------------------------------------------------------

// Binds the operations; refused (0) while an action or popup runs, or with a missing operation.
int PortRetailAi_BindServicePresentation(const ServicePresentationOps* ops);
int PortRetailAi_ServicePresentationReady();
// Ends a running popup, clears the popup, the services and the daily queue.
void PortRetailAi_ServiceReset();
// Starts a supply (kind 6) or repair (kind 24, argument = repair offset 0..3); 0 when refused.
int PortRetailAi_ServiceStart(uint32_t kind, uint32_t argument);
// One frame of the running service: -1 failure, 0 running, 1 done.
int PortRetailAi_ServiceTick();
// Starts a popup over a cell; a second popup, or one without a bound presentation, fails the service.
void PortRetailAi_ServicePopupStart(int32_t x, int32_t y, int32_t amount, uint8_t look, int32_t closes);
int PortRetailAi_ServicePopupPending();
void PortRetailAi_ServiceMarkDone();
int PortRetailAi_ServicePopupStopped();
void PortRetailAi_ServicePopupClose(const ServicePopup* popup);
void PortRetailAi_ServiceCountingSound(int on);
void PortRetailAi_PopupBegin(ServicePopup* popup);
void PortRetailAi_PopupCountDown(ServicePopup* popup);
// One frame of the popup: -1 failure, 0 idle or ended, 1 running.
int popup_tick();
// The supply record: the neighbour mask and index.
struct SupplyRecord {
    uint32_t mask;
    uint16_t index;
};
void PortRetailAi_SupplyFlag(SupplyRecord* record);
void PortRetailAi_SupplyStep(SupplyRecord* record);
// The repair record: the unit to repair and its cell.
struct RepairRecord {
    uint32_t slot;
    int32_t x;
    int32_t y;
};
void PortRetailAi_RepairService(RepairRecord* record);

// --- The daily service queue ------------------------------------------------------------------------------------

void PortRetailAi_DailyEnable(int on);
void PortRetailAi_DailyQueue(int32_t x, int32_t y, int32_t amount, int32_t kind);
int PortRetailAi_DailyPending();
// One frame of the queue: -1 failure, 0 nothing pending, 1 playing.
int PortRetailAi_DailyTick();

// --- The service view ---------------------------------------------------------------------------------------------

// Binds the service view as the presentation (battle initialisation and the computer player's first frame); 1, or 0
// when its art cannot be read.
int PortRetailAi_ServiceViewInit();
int PortRetailAi_ServiceViewBind(void (*sound)(int on));
// Draws the popup sprite of the running popup on the lower screen: 0, or -1 when the drawing fails.
int PortRetailAi_ServiceViewDraw(uint32_t* screen);

// --- Held-unit popups ---------------------------------------------------------------------------------------------

// Starts a popup over cell (x, y); 1, or 0 before the art is ready or while both popups show. Then: 1 once the art is
// ready; 1 while a popup shows; both dropped; one frame of them (0, or -1 when a popup cannot be drawn).
int PortRetailAi_HeldStart(int32_t x, int32_t y);
int PortRetailAi_HeldReady();
int PortRetailAi_HeldPending();
void PortRetailAi_HeldReset();
int PortRetailAi_HeldDraw(uint32_t* screen);

// --- Popup sprites -------------------------------------------------------------------------------------------------

// Draws one frame of a handheld cell list (the frame starting at byte `frame` of the animation data: a u16 count,
// then three u16 OBJ attributes per cell) at screen point (x, y) with the scale in 1/256 on the 256 x 192 screen;
// the cells' 4-bit pixels are bitmaps of their width from byte tile x 32 of the tiles, coloured from the 16 BGR555
// colours of the palette (colour 0 transparent). 0, or -1 for missing buffers, scale 0, a frame or cell past the
// data, a prohibited shape, a coloured palette bank or a pixel outside the tiles.
int PortRetailAiSprite_DrawFrame(uint32_t* screen, const uint8_t* data, uint32_t length, uint32_t frame,
    const uint8_t* tiles, uint32_t tiles_length, const uint8_t* colours, int32_t x, int32_t y, int32_t scale);
// Draws the current frame of a sprite playing `data` (length bytes) at map point (x, y), projected by the camera:
// 0, or -1 without a screen, data, tiles or palette, with scale 0, a free sprite, no current frame, an affine frame,
// a frame outside the data, or any failure of the frame's drawing.
int PortRetailAiSprite_Draw(uint32_t* screen, const PortRetailAiSprite* sprite, const uint8_t* data, uint32_t length,
    const uint8_t* tiles, uint32_t tiles_length, const uint8_t* colours, int32_t x, int32_t y, int32_t scale);
// The 4-bit colour index of pixel (x, y) of a cell of the given width and height starting at `tile` (byte
// tile x 32 + y x width / 2 + x / 2, low nibble for even x); -1 without tiles, for a width of 0 or an odd width,
// a pixel outside the cell, a tile above 1023 or a byte beyond the tiles.
int PortRetailAiSprite_TextureIndex(
    const uint8_t* tiles, uint32_t length, uint32_t tile, uint32_t width, uint32_t height, int32_t x, int32_t y);

// State for tests: the popup, its stage, the service view's scale and whether it shows.
const ServicePopup& PortRetailAi_ServicePopup();
uint8_t PortRetailAi_ServicePopupStage();
int32_t PortRetailAi_ServiceViewScale();
int PortRetailAi_ServiceViewActive();
uint32_t PortRetailAi_DailyCount();

// The module's reset.
void port_cpu_service_reset();
