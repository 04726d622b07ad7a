// POSIX implementation of run-time library loading.
#include "platform/dynlib.h"

#include <dlfcn.h>

namespace platform {

namespace {
// Text of the last failure, kept because dlerror() clears itself when read.
std::string last_error;
} // namespace

void* dynlib_open(const char* name)
{
    void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* text = ::dlerror();
        last_error = text != nullptr ? text : "unknown error";
    }
    return library;
}

void* dynlib_symbol(void* library, const char* name)
{
    if (library == nullptr)
        return nullptr;
    ::dlerror();
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr) {
        const char* text = ::dlerror();
        last_error = text != nullptr ? text : "symbol not found";
    }
    return symbol;
}

void dynlib_close(void* library)
{
    if (library != nullptr)
        ::dlclose(library);
}

std::string dynlib_error()
{
    return last_error;
}

} // namespace platform
