/* A stand-in for the SDL2 library that exports only its first function, for the tests of the binding's
 * missing-symbol path (also under Wine, where no real SDL2.dll is present). */
#if defined(_WIN32)
#define STANDIN_EXPORT __declspec(dllexport)
#else
#define STANDIN_EXPORT __attribute__((visibility("default")))
#endif

STANDIN_EXPORT int SDL_SetHint(const char* name, const char* value);

STANDIN_EXPORT int SDL_SetHint(const char* name, const char* value)
{
    (void)name;
    (void)value;
    return 0;
}
