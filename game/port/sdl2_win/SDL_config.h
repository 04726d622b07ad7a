/* SDL2 configuration for the Windows build of the SDL layer. The layer loads SDL2.dll at run time and uses the
 * SDL headers only for types, constants and function signatures; this file takes the place of the Linux
 * package's SDL_config.h, which points into a Linux-only folder. */
#ifndef SDL_config_h_
#define SDL_config_h_

#include "SDL_platform.h"

#if !defined(__WIN32__)
#error "This SDL_config.h serves the Windows build only"
#endif

/* The C library of mingw-w64. */
#define HAVE_LIBC 1
#define HAVE_STDARG_H 1
#define HAVE_STDDEF_H 1
#define HAVE_STDINT_H 1
#define HAVE_STDIO_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_CTYPE_H 1
#define HAVE_MATH_H 1
#define HAVE_FLOAT_H 1
#define HAVE_LIMITS_H 1
#define HAVE_MALLOC_H 1
#define HAVE_WCHAR_H 1
#define HAVE_SIGNAL_H 1

#endif /* SDL_config_h_ */
