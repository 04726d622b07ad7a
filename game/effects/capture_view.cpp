/*
 * Runs the capture picture as a small tree of tasks: a controller, its picture, short-lived
 * counters and a completion mark. PortCapture_StartDisplay builds the first two and fills their
 * data; the other callbacks work on that data as their scripts reach them. The counters share one
 * value with the drawing, the picture's `shown`: they find the picture through their parent
 * controller and step it, and PortCapture_CapturePicture_Draw derives size, heights and number
 * from it. A counter that has finished calls Task_ResumeScript. The picture's Init must load the
 * tiles before the mark appears, since the mark reuses the caption's.
 */
#include "game/effects/capture_view.h"

#include "game/effects/effect_files_tables.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_map_catalog.h"

#include <algorithm>

using namespace rules;

// The records are laid over a task's user bytes by a cast, so one that outgrew them would be
// written past their end; the build stops here instead.
static_assert(sizeof(CaptureControllerData) <= kTaskUserDataSize);
static_assert(sizeof(CapturePictureData) <= kTaskUserDataSize);
static_assert(sizeof(CaptureMarkData) <= kTaskUserDataSize);

namespace {

using effects_common::kOffsetForm;
using effects_common::name;

// Progress of a complete capture.
constexpr int32_t kCaptureDone = 20;
// Tiles and OBJ palettes of the three pictures.
constexpr uint32_t kCaptionTile = 404;
constexpr uint32_t kCaptionPalette = 3;
constexpr uint32_t kFigureTile = 532;
constexpr uint32_t kFigurePalette = 4;
constexpr uint32_t kPropertyTile = 500;
constexpr uint32_t kPropertyPalette = 5;
// Affine matrices: the completion mark, the caption, the army figure, the property picture.
constexpr uint32_t kMarkMatrix = 0;
constexpr uint32_t kCaptionMatrix = 1;
constexpr uint32_t kFigureMatrix = 2;
constexpr uint32_t kPropertyMatrix = 3;
// Bytes of a property picture, and of a palette.
constexpr int32_t kPropertyPictureBytes = 1024;
constexpr int32_t kCapturePaletteBytes = 32;
// The screen window of the picture.
constexpr int32_t kLeft = 32;
constexpr int32_t kRight = 224;
constexpr int32_t kTop = 80;
constexpr int32_t kBottom = 192;
// Frames of a picture shake, the count-down's start and the mark's zoom.
constexpr uint16_t kShakeFrames = 8;
constexpr uint16_t kCountDownStart = 18;
constexpr uint16_t kMarkFrames = 10;
// Sounds.
constexpr uint32_t kSoundShake = 151;
constexpr uint32_t kCaptureSoundCount = 152;
constexpr uint32_t kSoundCompletion = 150;
constexpr uint32_t kSoundHeadquarters = 153;
constexpr uint32_t kSoundCaptured = 241;
constexpr uint32_t kSoundCapturedByOther = 242;
// The sprite tag and the offset-form flag.
constexpr uint16_t kCaptureTag = 0;
// The caption's file in its own directory.
constexpr const char* kCaptionFile = "004";

// The tile number fills the low bits and the palette starts at bit 12: tile 404 with palette 3
// gives 404 + 12288 = 12692.
uint32_t base_of(uint32_t tile, uint32_t obj_palette)
{
    return tile | obj_palette << 12;
}

// The 16 background palettes come before the OBJ ones, so OBJ palette 3 starts at byte 19 * 32 =
// 608.
int32_t palette_offset(uint32_t obj_palette)
{
    return static_cast<int32_t>(16 + obj_palette) * kCapturePaletteBytes;
}

void play(uint32_t sound)
{
    effects_hooks().port_unit_audio_effect(sound);
}

// The owner's army style: its colour slot byte, which chooses the HQ picture and the army figure.
uint32_t style_of(uint32_t player)
{
    // With no battle, or a player past kPlayerCount, the answer is 0 rather than a read outside
    // the player table; figure_file then gives its default file.
    BattleState* state = port_current_battle();
    return state != nullptr && player <= kPlayerCount ? state->players_ptr[player].colour_slot : 0;
}

// The owner's army colour, which chooses its 32 bytes of the army palette file: its army byte (0..5), the byte the
// army colour of a destroyed unit's blast and of a missile that spares army 5 reads too, not its colour slot.
uint32_t army_colour_of(uint32_t player)
{
    BattleState* state = port_current_battle();
    return state != nullptr && player <= kPlayerCount ? state->players_ptr[player].army : 0;
}

// The army palette of a player's army colour into an OBJ palette.
void load_army_palette(uint32_t player, uint32_t obj_palette)
{
    // The file holds one 32-byte palette per army colour, so colour 3 is read from byte 96.
    PortCapture_LoadPalette(name(PortCapture_data_021691a8),
        static_cast<int32_t>(army_colour_of(player)) * kCapturePaletteBytes, palette_offset(obj_palette),
        kCapturePaletteBytes);
}

// The army figure of an army style; styles 0, 1 and any other (a colour slot of 6) share one file.
const uint8_t* figure_file(uint32_t style)
{
    switch (style) {
    case 2: return PortCapture_data_02168d20;
    case 3: return PortCapture_data_02168d24;
    case 4: return PortCapture_data_02168d28;
    case 5: return PortCapture_data_02168d1c;
    default: return PortCapture_data_02168d2c;
    }
}

// The picture task of a controller's child (count, shake).
CapturePictureData* picture_of_child(TaskRecord* child)
{
    // Null when the parent or its picture is missing; the counters then still run to their end, so
    // the script goes on without a picture.
    TaskRecord* controller = Task_GetParent(child);
    if (controller == nullptr || PortCapture_ControllerData(controller)->picture == nullptr)
        return nullptr;
    return PortCapture_PictureData(PortCapture_ControllerData(controller)->picture);
}

CapturePictureData* picture_of_controller(TaskRecord* controller)
{
    TaskRecord* picture = PortCapture_ControllerData(controller)->picture;
    return picture != nullptr ? PortCapture_PictureData(picture) : nullptr;
}

void set_property_matrix(uint32_t shown)
{
    // e is the height left, 256 at progress 0 down to 0 at 20. The matrix takes the inverse: at
    // progress 10, e is 128 and the entry 65536 / 128 = 512, which draws half the height. The
    // width stays at 256, full size.
    int32_t e = HwDiv32((kCaptureDone - static_cast<int32_t>(shown)) * 256, kCaptureDone);
    // Quirk: at 0 points left the scale 65536 / 2 wraps in the 16-bit matrix entry.
    PortCapture_Affine(kPropertyMatrix, 256, 0, 0, HwDiv32(65536, e == 0 ? 2 : e));
}

uint32_t affine_x(int32_t x, uint32_t matrix)
{
    // The low nine bits hold x, so a negative x wraps, and the matrix number sits above them: x
    // 128 with matrix 3 gives 128 + 1536 = 1664.
    return (static_cast<uint32_t>(x) & 0x1FF) | matrix << 9;
}

uint32_t affine_y(int32_t y)
{
    return (static_cast<uint32_t>(y) & 0xFF) | kObjAffine;
}

} // namespace

CaptureControllerData* PortCapture_ControllerData(TaskRecord* task)
{
    // Which of the four views fits depends on the script the task runs; the cast checks nothing,
    // so a callback must ask for the record its own task was given.
    return reinterpret_cast<CaptureControllerData*>(task->user);
}

CapturePictureData* PortCapture_PictureData(TaskRecord* task)
{
    return reinterpret_cast<CapturePictureData*>(task->user);
}

CaptureCounterData* PortCapture_CounterData(TaskRecord* task)
{
    return reinterpret_cast<CaptureCounterData*>(task->user);
}

CaptureMarkData* PortCapture_MarkData(TaskRecord* task)
{
    return reinterpret_cast<CaptureMarkData*>(task->user);
}

TaskRecord* PortCapture_StartDisplay(int32_t x, int32_t y, uint32_t before, uint32_t after, uint32_t player)
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    // The centre of the cell on the screen, held inside the window so the picture stays visible
    // for a cell near the edge: x 1 with no scroll gives 24, which becomes 32.
    int32_t sx = std::clamp(16 * x - header.scroll_x + 8, kLeft, kRight);
    int32_t sy = std::clamp(16 * y - header.scroll_y + 16, kTop, kBottom);
    uint32_t cell = 0;
    // A cell outside the map counts as attribute 0 instead of indexing the grid.
    uint32_t attribute = cell_index(state, x, y, &cell) ? state.map_grid_ptr->terrain[cell] : 0;
    TaskRecord* controller = Task_Create(PortCapture_data_021690f8, PortCapture_Root());
    if (controller == nullptr)
        return nullptr;
    CaptureControllerData* control = PortCapture_ControllerData(controller);
    control->x = static_cast<uint16_t>(sx);
    control->y = static_cast<uint16_t>(sy);
    control->player = static_cast<uint8_t>(player);
    control->before = static_cast<uint8_t>(before);
    control->after = static_cast<uint8_t>(after);
    // The owner sits above the five bits of the kind: player 2 taking kind 10 gives 2 * 32 + 10 =
    // 74.
    control->new_tile_code = static_cast<uint8_t>(player * 32 + attribute_kind(attribute));
    control->picture = nullptr;
    TaskRecord* picture = Task_Create(PortCapture_data_02168df0, controller);
    if (picture == nullptr)
        return nullptr;
    CapturePictureData* data = PortCapture_PictureData(picture);
    data->x = static_cast<uint16_t>(sx);
    data->y = static_cast<uint16_t>(sy);
    data->player = static_cast<uint8_t>(player);
    data->owner = static_cast<uint8_t>(attribute_owner(attribute));
    data->before = static_cast<uint8_t>(before);
    data->after = static_cast<uint8_t>(after);
    // This keeps the old owner, so the picture starts in that owner's colours; the controller's
    // new_tile_code replaces them at completion.
    data->tile_code = static_cast<uint8_t>(attribute);
    // Init stores this too, but PortRetailAi_CaptureViewPoints may read the task before Init has
    // run.
    data->shown = static_cast<uint16_t>(before);
    control->picture = picture;
    return picture;
}

int PortCapture_CompleteSound(uint32_t player, uint32_t tile_code)
{
    BattleState* state = port_current_battle();
    // Bit 2 of the capturing player's vision mask marks the viewing side; a player number that is
    // not valid counts as the other side.
    bool viewing = state != nullptr && is_player(player) && (state->players_ptr[player].vision_mask & 2) != 0;
    if (!viewing) {
        play(kSoundCapturedByOther);
        return 0;
    }
    // The 1 tells PortCapture_CaptureTask_ShowCompletion to leave out its own completion sound, as
    // the headquarters sound takes its place.
    if (attribute_kind(tile_code) == kKindHq) {
        play(kSoundHeadquarters);
        play(kSoundCaptured);
        return 1;
    }
    play(kSoundCaptured);
    return 0;
}

uint32_t Map_GetTileArmy(uint32_t tile_code)
{
    // A map with a fixed army style shows it on every property but the HQs.
    const BattleState* state = port_current_battle();
    if (state != nullptr && attribute_kind(tile_code) != kKindHq) {
        const MapCatalogRow* row = MapHeader_Get(state->map_header_ptr->map_id);
        if (row != nullptr && row->army_style != 0)
            return row->army_style;
    }
    // Owner 0 is answered here, so it never reads a colour slot from entry 0 of the player table.
    uint32_t owner = attribute_owner(tile_code);
    if (owner == 0)
        return 0;
    return style_of(owner);
}

void PortCapture_PropertyPicture_Load(uint32_t tile_code, uint32_t tile, uint32_t obj_palette)
{
    // The file is a row of 1024-byte pictures. Headquarters are chosen by style, so style 3 reads
    // from 2048; the kinds listed have fixed places, and the others share the one at 5120.
    uint32_t kind = attribute_kind(tile_code);
    int32_t offset = 5120;
    switch (kind) {
    case kKindHq: {
        uint32_t style = Map_GetTileArmy(tile_code);
        // Fixed: army style 0 would read 1 KiB before the file's start; it shows the first picture. A style of 6 (a
        // colour slot of 6) reads the picture at 5120, the one of the kinds not named here.
        offset = style == 0 ? 0 : static_cast<int32_t>(style - 1) * kPropertyPictureBytes;
        break;
    }
    case 10: offset = 7168; break;
    case 11: offset = 8192; break;
    case 14: offset = 6144; break;
    case 20: offset = 9216; break;
    default: break;
    }
    PortCapture_ChangeDir(name(PortCapture_data_02169180));
    // A tile is 32 bytes, so 1024 bytes fill 32 tiles: from tile 500 they end at 531, just below
    // the figure's tile 532. A larger picture would overwrite the figure.
    PortCapture_ReadAt(PortCapture_Obj() + tile * 32, name(PortCapture_data_021691ac), offset, kPropertyPictureBytes);
    load_army_palette(attribute_owner(tile_code), obj_palette);
}

void PortCapture_CaptureArmyGfx_Load(uint32_t player, uint32_t obj_palette)
{
    // The figure's shape follows the colour slot but its palette follows the army byte, so the two
    // may differ for one player.
    PortCapture_ChangeDir(name(PortCapture_data_02169180));
    PortCapture_Unpack(PortCapture_Obj() + kFigureTile * 32, name(figure_file(style_of(player))));
    load_army_palette(player, obj_palette);
}

int32_t PortRetailAi_CaptureViewPoints()
{
    // -1 stands for no picture, because 0 is a valid progress.
    TaskRecord* picture = Task_FindByScript(PortCapture_data_02168df0);
    return picture != nullptr ? PortCapture_PictureData(picture)->shown : -1;
}

int PortCapture_CapturePicture_Init(TaskRecord* task)
{
    CapturePictureData* data = PortCapture_PictureData(task);
    PortCapture_PropertyPicture_Load(data->tile_code, kPropertyTile, kPropertyPalette);
    PortCapture_CaptureArmyGfx_Load(data->player, kFigurePalette);
    // The caption lies in another directory; the change back below is needed before the caption's
    // palette is read by name.
    PortCapture_ChangeDir(name(PortCapture_data_021691b0));
    PortCapture_Unpack(PortCapture_Obj() + kCaptionTile * 32, kCaptionFile);
    PortCapture_ChangeDir(name(PortCapture_data_02169180));
    PortCapture_LoadPalette(name(PortCapture_data_021691bc), 0, palette_offset(kCaptionPalette), kCapturePaletteBytes);
    data->caption = PortCapture_CreateSprite(
        PortCapture_data_0214a670, sizeof(PortCapture_data_0214a670), kCaptureTag, kOffsetForm);
    data->figure = PortCapture_CreateSprite(
        PortCapture_data_0214a568, sizeof(PortCapture_data_0214a568), kCaptureTag, kOffsetForm);
    data->property = PortCapture_CreateSprite(
        PortCapture_data_0214a618, sizeof(PortCapture_data_0214a618), kCaptureTag, kOffsetForm);
    if (data->caption != nullptr)
        data->caption->base = base_of(kCaptionTile, kCaptionPalette);
    if (data->figure != nullptr)
        data->figure->base = base_of(kFigureTile, kFigurePalette);
    if (data->property != nullptr)
        data->property->base = base_of(kPropertyTile, kPropertyPalette);
    // Draw flags the sprites as affine, so even those that are never scaled need a matrix; 256 is
    // full size.
    PortCapture_Affine(kCaptionMatrix, 256, 0, 0, 256);
    PortCapture_Affine(kFigureMatrix, 256, 0, 0, 256);
    set_property_matrix(data->before);
    data->shown = data->before;
    data->shake = 0;
    return 1;
}

int PortCapture_CapturePicture_Draw(TaskRecord* task)
{
    CapturePictureData* data = PortCapture_PictureData(task);
    int32_t p = data->shown;
    int32_t x = data->x;
    int32_t y = data->y;
    // The shake moves the property and the figure by a pixel, while the caption and the number
    // hang on y and stay still.
    int32_t m = y + data->shake - 16;
    int32_t e = HwDiv32((kCaptureDone - p) * 256, kCaptureDone);
    set_property_matrix(static_cast<uint32_t>(p));
    PortCapture_DrawSprite(data->caption, affine_x(x, kCaptionMatrix), affine_y(y));
    // The property sinks as it shrinks, up to 16 pixels: at progress 10, e is 128 and it is drawn
    // 8 lower.
    PortCapture_DrawSprite(data->property, affine_x(x, kPropertyMatrix), affine_y(m + (256 - e) * 16 / 256));
    // The figure comes down two pixels per point, from 40 above m at progress 0 to m itself at 20.
    PortCapture_DrawSprite(data->figure, affine_x(x, kFigureMatrix), affine_y(m + 2 * p - 40));
    PortCapture_Number(x, y - 12, kCaptureDone - p);
    return 1;
}

int PortCapture_CapturePicture_FreeSprites(TaskRecord* task)
{
    CapturePictureData* data = PortCapture_PictureData(task);
    PortCapture_FreeSprite(data->caption);
    PortCapture_FreeSprite(data->figure);
    PortCapture_FreeSprite(data->property);
    // Cleared so that the task keeps no pointer to a freed sprite.
    data->caption = data->figure = data->property = nullptr;
    return 1;
}

int PortCapture_CapturePicture_InitOffset(TaskRecord* task)
{
    CapturePictureData* picture = picture_of_controller(task);
    if (picture != nullptr)
        picture->offset = static_cast<int16_t>(PortCapture_ControllerData(task)->before * 2 - 40);
    return 1;
}

int PortCapture_CaptureShake_Start(TaskRecord* task)
{
    CapturePictureData* picture = picture_of_controller(task);
    if (picture != nullptr)
        PortCapture_SetAnimation(picture->figure, 1);
    Task_CreateChild(PortCapture_data_02168dc8, task);
    play(kSoundShake);
    return 1;
}

int PortCapture_ResetCount(TaskRecord* task)
{
    // PortCapture_CaptureShake_Update counts up from this zero; another start value would change
    // the length of the shake.
    PortCapture_CounterData(task)->value = 0;
    return 1;
}

int PortCapture_CaptureShake_Update(TaskRecord* task)
{
    CaptureCounterData* counter = PortCapture_CounterData(task);
    CapturePictureData* picture = picture_of_child(task);
    ++counter->value;
    // Calls 1 to 8 alternate the offset 1, 0, 1, 0; the ninth puts the picture back at 0 and
    // resumes the script.
    if (counter->value > kShakeFrames) {
        if (picture != nullptr)
            picture->shake = 0;
        Task_ResumeScript(task);
    } else if (picture != nullptr) {
        picture->shake = counter->value & 1;
    }
    return 1;
}

int PortCapture_CaptureCountUp_Start(TaskRecord* task)
{
    CaptureControllerData* control = PortCapture_ControllerData(task);
    TaskRecord* child = Task_CreateChild(PortCapture_data_02168da8, task);
    // Counting starts at the progress already shown, so the picture does not jump.
    if (child != nullptr)
        *PortCapture_CounterData(child) = CaptureCounterData { control->before, control->after };
    return 1;
}

int PortCapture_CountSound(TaskRecord*)
{
    play(kCaptureSoundCount);
    return 1;
}

int PortCapture_CaptureCountUp_Update(TaskRecord* task)
{
    CaptureCounterData* counter = PortCapture_CounterData(task);
    // One point per call, and the script resumes on the call after the target is reached: 5 to 15
    // takes ten steps and resumes on the eleventh. A target not above the start resumes at once.
    if (counter->value < counter->target) {
        ++counter->value;
        if (CapturePictureData* picture = picture_of_child(task))
            picture->shown = counter->value;
    } else {
        Task_ResumeScript(task);
    }
    return 1;
}

int PortCapture_CaptureTask_ShowCompletion(TaskRecord* task)
{
    CaptureControllerData* control = PortCapture_ControllerData(task);
    // An incomplete capture takes the script's jump and gets no mark, new colours or count-down.
    if (control->after < kCaptureDone) {
        PortCapture_Jump(task, 0);
        return 1;
    }
    if (PortCapture_CompleteSound(control->player, control->new_tile_code) != 1)
        play(kSoundCompletion);
    // The new owner's picture and palette go over the same tiles and palette, so the property
    // sprite already on screen changes without being made again.
    PortCapture_PropertyPicture_Load(control->new_tile_code, kPropertyTile, kPropertyPalette);
    Task_CreateChild(PortCapture_data_02168d48, task);
    TaskRecord* mark = Task_Create(PortCapture_data_02168ea8, task);
    if (mark != nullptr) {
        CaptureMarkData* data = PortCapture_MarkData(mark);
        data->x = control->x;
        data->y = control->y;
    }
    return 1;
}

int PortCapture_StartDown(TaskRecord* task)
{
    // The first update lowers this before showing it, so the picture goes from 20 straight to 17.
    PortCapture_CounterData(task)->value = kCountDownStart;
    return 1;
}

int PortCapture_CaptureCountDown_Update(TaskRecord* task)
{
    CaptureCounterData* counter = PortCapture_CounterData(task);
    CapturePictureData* picture = picture_of_child(task);
    // Falling progress makes the property grow back and the figure rise. After 18 steps to 0, the
    // next call resumes the script and changes the figure's animation.
    if (counter->value > 0) {
        --counter->value;
        if (picture != nullptr)
            picture->shown = counter->value;
        return 1;
    }
    Task_ResumeScript(task);
    if (picture != nullptr)
        PortCapture_SetAnimation(picture->figure, 3);
    return 1;
}

int PortCapture_CaptureDone_Init(TaskRecord* task)
{
    CaptureMarkData* data = PortCapture_MarkData(task);
    // The mark is another animation of the caption's sprite data and uses its tiles and palette,
    // but has its own matrix, so its zoom leaves the caption alone.
    data->sprite = PortCapture_CreateSprite(
        PortCapture_data_0214a670, sizeof(PortCapture_data_0214a670), kCaptureTag, kOffsetForm);
    if (data->sprite != nullptr) {
        PortCapture_SetAnimation(data->sprite, 1);
        data->sprite->base = base_of(kCaptionTile, kCaptionPalette);
    }
    PortCapture_Affine(kMarkMatrix, 256, 0, 0, 256);
    data->frames = 0;
    return 1;
}

int PortCapture_CaptureDone_Draw(TaskRecord* task)
{
    CaptureMarkData* data = PortCapture_MarkData(task);
    int32_t s = Math_Ease(1, 0, 256, data->frames, kMarkFrames);
    // A zero here would divide by zero below. The scale is an inverse, so 2 gives 32768, a tiny
    // mark, and 256 gives 256, full size.
    if (s == 0)
        s = 2;
    int32_t scale = HwDiv32(65536, s);
    PortCapture_Affine(kMarkMatrix, scale, 0, 0, scale);
    PortCapture_DrawSprite(data->sprite, affine_x(data->x, kMarkMatrix), affine_y(data->y - 16));
    // The count stops at kMarkFrames, which holds the mark at the end of its zoom for as long as
    // it is drawn.
    if (data->frames < kMarkFrames)
        ++data->frames;
    return 1;
}

int PortCapture_FreeDone(TaskRecord* task)
{
    PortCapture_FreeSprite(PortCapture_MarkData(task)->sprite);
    PortCapture_MarkData(task)->sprite = nullptr;
    return 1;
}
