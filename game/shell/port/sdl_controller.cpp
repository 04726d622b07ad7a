/*
 * Reads one game controller through SDL and turns each poll into a controller input word.
 * controller_open loads the library, binds its functions by name and starts the game-controller
 * subsystem; controller_poll then follows plugging and unplugging, samples buttons and axes and
 * passes them through the gate; controller_close undoes all of it, after which a new open can
 * start afresh. The state is shared by the whole file without a lock, so the calls must not
 * overlap. While `initialised` is 0 a poll answers 0 without touching SDL.
 */
#include "game/shell/port/sdl_controller.h"

#include "game/shell/port/sdl_api.h"
#include "game/shell/port/sdl_bindings.h"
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

struct PadApi {
// Each slot takes its type from SDL's own declaration. decltype does not evaluate its operand, so
// this creates no link-time need for SDL.
#define KEST_PAD_SLOT(name) decltype(&SDL_##name) name;
    KEST_PAD_FUNCTIONS(KEST_PAD_SLOT)
#undef KEST_PAD_SLOT
};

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

// Stops at the first name that cannot be bound and leaves the later slots null, which is why the
// closing code tests a pointer before it calls through it.
bool bind_pad()
{
#define KEST_PAD_BIND(name)                                                                                            \
    if (!sdl_bind(pad_library, "SDL_" #name, pad_api.name))                                                            \
        return false;
    KEST_PAD_FUNCTIONS(KEST_PAD_BIND)
#undef KEST_PAD_BIND
    return true;
}

// Clears the gate together with the controller, so that the thresholds and the released-once state
// of one device do not carry over to the next.
void forget_controller()
{
    if (controller != nullptr && pad_api.GameControllerClose != nullptr)
        pad_api.GameControllerClose(controller);
    controller = nullptr;
    gate = ControllerGate {};
}

} // namespace

// Answers 1 when polling can start. While the library is held a further call changes nothing, so a
// different `background` needs a close first.
int controller_open(int background)
{
    if (pad_library != nullptr)
        return initialised;
    pad_library = platform::dynlib_open(sdl_library_name());
    if (pad_library == nullptr)
        return 0;
    if (!bind_pad()) {
        // The close copes with a half-bound table and resets the state, so a later open can try
        // again.
        controller_close();
        return 0;
    }
    // SDL wants this before initialisation in a program that does not enter through SDL_main.
    pad_api.SetMainReady();
    background_events = background != 0 ? 1 : 0;
    if (background_events != 0)
        pad_api.SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (pad_api.InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        controller_close();
        return 0;
    }
    initialised = 1;
    // The state is read by polling, so SDL need not queue controller and joystick events.
    pad_api.GameControllerEventState(SDL_IGNORE);
    pad_api.JoystickEventState(SDL_IGNORE);
    return 1;
}

void controller_close()
{
    // The controller goes first, while the subsystem and the function pointers still work. The
    // pointers are cleared after the unload because they would point into code that is gone.
    forget_controller();
    if (initialised != 0 && pad_api.QuitSubSystem != nullptr)
        pad_api.QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    initialised = 0;
    platform::dynlib_close(pad_library);
    pad_library = nullptr;
    pad_api = PadApi {};
    joystick_count = 0;
    background_events = 0;
}

uint32_t controller_poll()
{
    if (initialised == 0)
        return 0;
    if (background_events != 0)
        pad_api.PumpEvents();
    pad_api.GameControllerUpdate();
    // An unplugged controller is dropped here, and the scan below can open another one in the same
    // poll.
    if (controller != nullptr && pad_api.GameControllerGetAttached(controller) == SDL_FALSE)
        forget_controller();
    int count = pad_api.NumJoysticks();
    joystick_count = count > 0 ? count : 0;
    if (controller == nullptr) {
        // Takes the first index that opens: when an open answers null, the loop goes on to the
        // next one.
        for (int index = 0; index < joystick_count && controller == nullptr; ++index) {
            if (pad_api.IsGameController(index) == SDL_TRUE) {
                controller = pad_api.GameControllerOpen(index);
                gate = ControllerGate {};
            }
        }
        if (controller == nullptr)
            return 0;
    }
    ControllerReading reading {};
    for (int button = 0; button < kPadButtonCount; ++button)
        reading.buttons[button]
            = pad_api.GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button));
    for (int axis = 0; axis < kPadAxisCount; ++axis)
        reading.axes[axis] = pad_api.GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(axis));
    // A button already held when the controller is opened gives 0 until all inputs were released
    // once.
    return port_controller_report(&gate, reading);
}

const char* controller_name()
{
    return controller != nullptr ? pad_api.GameControllerName(controller) : nullptr;
}

int32_t controller_count()
{
    return joystick_count;
}
