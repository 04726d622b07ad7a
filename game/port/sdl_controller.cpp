/*
 * Loads SDL through a handle of its own, keeps at most one game controller open and turns its
 * buttons and axes into one input word. controller_open has to succeed before controller_poll
 * reports anything. Each poll refreshes SDL's state, drops a detached device, looks for a
 * replacement in the same call and passes the raw reading through the gate. The functions share
 * sdl_controller without a lock.
 */
#include "game/port/sdl_controller.h"

#include "game/port/sdl_api.h"
#include "game/shell/base/input_bindings.h"
#include "platform/dynlib.h"

namespace {

// The functions the controller binds by name, in binding order.
#define KEST_PAD_FUNCTIONS(X)                                                                                          \
    X(InitSubSystem)                                                                                                   \
    X(QuitSubSystem)                                                                                                   \
    X(SetMainReady)                                                                                                    \
    X(SetHint)                                                                                                         \
    X(NumJoysticks)                                                                                                    \
    X(IsGameController)                                                                                                \
    X(GameControllerOpen)                                                                                              \
    X(GameControllerClose)                                                                                             \
    X(GameControllerGetAttached)                                                                                       \
    X(GameControllerName)                                                                                              \
    X(GameControllerGetButton)                                                                                         \
    X(GameControllerGetAxis)                                                                                           \
    X(GameControllerUpdate)                                                                                            \
    X(GameControllerEventState)                                                                                        \
    X(JoystickEventState)                                                                                              \
    X(PumpEvents)

// Each slot takes its type from SDL's own declaration, so a name added to the list needs no
// signature here.
struct PadApi {
#define KEST_PAD_SLOT(name) decltype(&SDL_##name) name;
    KEST_PAD_FUNCTIONS(KEST_PAD_SLOT)
#undef KEST_PAD_SLOT
};

// The game controller and its library, opened and closed with the window (no reset: a reset would leave the device open
// behind it).
struct SdlControllerState {
    // The controller's own handle on the library and its bound functions.
    void* pad_library = nullptr;
    PadApi pad_api = {};
    // The open controller (at most one).
    SDL_GameController* controller = nullptr;
    // Joysticks seen at the last poll.
    int32_t joystick_count = 0;
    // The last input word, and whether the controller was seen with nothing pressed.
    ControllerGate gate = {};
    // The game-controller subsystem is initialised.
    int initialised = 0;
    // Controller input also arrives without focus (the launcher).
    int background_events = 0;
};
SdlControllerState sdl_controller;
// Stops at the first missing function, which leaves earlier slots filled and later ones null;
// controller_open then has controller_close clear the partial table.
bool bind_pad()
{
#define KEST_PAD_BIND(name)                                                                                            \
    if (!sdl_bind(sdl_controller.pad_library, "SDL_" #name, sdl_controller.pad_api.name))                              \
        return false;
    KEST_PAD_FUNCTIONS(KEST_PAD_BIND)
#undef KEST_PAD_BIND
    return true;
}

// The gate is cleared with the device, so input held on the old controller does not carry over to
// the next one.
void forget_controller()
{
    if (sdl_controller.controller != nullptr && sdl_controller.pad_api.GameControllerClose != nullptr)
        sdl_controller.pad_api.GameControllerClose(sdl_controller.controller);
    sdl_controller.controller = nullptr;
    sdl_controller.gate = ControllerGate {};
}

} // namespace

int controller_open(int background)
{
    // A repeated call ignores its background argument; changing that mode takes a controller_close
    // first.
    if (sdl_controller.pad_library != nullptr)
        return sdl_controller.initialised;
    sdl_controller.pad_library = platform::dynlib_open(sdl_library_name());
    if (sdl_controller.pad_library == nullptr)
        return 0;
    if (!bind_pad()) {
        // Works on a partly bound table: initialised is still 0, so no subsystem is shut down and
        // the library is just released.
        controller_close();
        return 0;
    }
    // The program keeps its own main (SDL_MAIN_HANDLED), so SDL must be told this before a
    // subsystem starts.
    sdl_controller.pad_api.SetMainReady();
    sdl_controller.background_events = background != 0 ? 1 : 0;
    if (sdl_controller.background_events != 0)
        sdl_controller.pad_api.SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (sdl_controller.pad_api.InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        controller_close();
        return 0;
    }
    sdl_controller.initialised = 1;
    // State is polled, so controller events would only fill the queue. With them ignored, SDL no
    // longer refreshes the state by itself and controller_poll must call GameControllerUpdate.
    sdl_controller.pad_api.GameControllerEventState(SDL_IGNORE);
    sdl_controller.pad_api.JoystickEventState(SDL_IGNORE);
    return 1;
}

void controller_close()
{
    // The order matters: closing the device and quitting the subsystem both call into the library,
    // so it is unloaded last.
    forget_controller();
    if (sdl_controller.initialised != 0 && sdl_controller.pad_api.QuitSubSystem != nullptr)
        sdl_controller.pad_api.QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    sdl_controller.initialised = 0;
    platform::dynlib_close(sdl_controller.pad_library);
    sdl_controller.pad_library = nullptr;
    // The old pointers lead into the unloaded library, so none may stay behind.
    sdl_controller.pad_api = PadApi {};
    sdl_controller.joystick_count = 0;
    sdl_controller.background_events = 0;
}

uint32_t controller_poll()
{
    if (sdl_controller.initialised == 0)
        return 0;
    // port_sdl_poll has already pumped events through PollEvent when it calls here; in background
    // mode the pump happens here, without relying on such a loop.
    if (sdl_controller.background_events != 0)
        sdl_controller.pad_api.PumpEvents();
    sdl_controller.pad_api.GameControllerUpdate();
    // Dropping the device before the search below lets another attached controller take over in
    // this same poll.
    if (sdl_controller.controller != nullptr
        && sdl_controller.pad_api.GameControllerGetAttached(sdl_controller.controller) == SDL_FALSE)
        forget_controller();
    int count = sdl_controller.pad_api.NumJoysticks();
    // SDL answers a negative number on failure, which counts as no joysticks.
    sdl_controller.joystick_count = count > 0 ? count : 0;
    if (sdl_controller.controller == nullptr) {
        // Takes the first device that opens. With three joysticks where index 0 is no game
        // controller and index 1 fails to open, index 2 is tried; once one opens, the loop ends
        // and the others are ignored while it stays attached.
        for (int index = 0; index < sdl_controller.joystick_count && sdl_controller.controller == nullptr; ++index) {
            if (sdl_controller.pad_api.IsGameController(index) == SDL_TRUE) {
                sdl_controller.controller = sdl_controller.pad_api.GameControllerOpen(index);
                sdl_controller.gate = ControllerGate {};
            }
        }
        if (sdl_controller.controller == nullptr)
            return 0;
    }
    ControllerReading reading {};
    // The array index is passed on as SDL's enum value, so the button and axis order of
    // ControllerReading must follow SDL's numbering.
    for (int button = 0; button < kPadButtonCount; ++button)
        reading.buttons[button] = sdl_controller.pad_api.GameControllerGetButton(
            sdl_controller.controller, static_cast<SDL_GameControllerButton>(button));
    for (int axis = 0; axis < kPadAxisCount; ++axis)
        reading.axes[axis] = sdl_controller.pad_api.GameControllerGetAxis(
            sdl_controller.controller, static_cast<SDL_GameControllerAxis>(axis));
    // The gate lives across polls because the report depends on what this controller showed
    // earlier, not on this reading alone.
    return port_controller_report(&sdl_controller.gate, reading);
}

const char* controller_name()
{
    // The text belongs to SDL; copy it if it must outlast the controller, which a later poll may
    // close.
    return sdl_controller.controller != nullptr ? sdl_controller.pad_api.GameControllerName(sdl_controller.controller)
                                                : nullptr;
}

int32_t controller_count()
{
    // Includes joysticks that are not game controllers, so it can be above zero while
    // controller_poll finds no device to read.
    return sdl_controller.joystick_count;
}
