// The one check of the fuzz targets: a property that must hold for every input stops the run as a crash.
#pragma once

inline void fuzz_require(bool condition)
{
    if (!condition)
        __builtin_trap();
}
