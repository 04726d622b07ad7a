#!/usr/bin/env python3
"""Writes game/sound/snd7_hw_tables.cpp: the sound driver's pitch table.

Entry i (0..767) is floor((2 ** (i / 768) - 1) * 65536 + 0.5), the fraction of a timer step that raises a note by
i / 64 semitones, computed once here in double precision so that every build of the game uses the same numbers
whatever its maths library. Run by hand from the repository root when the rule changes:

    python3 tools/sound_tables/make_pitch_table.py > game/sound/snd7_hw_tables.cpp
"""

import math

ENTRIES = 768
PER_LINE = 12


def main():
    values = [math.floor((2.0 ** (i / ENTRIES) - 1.0) * 65536.0 + 0.5) for i in range(ENTRIES)]
    print("// Written by tools/sound_tables/make_pitch_table.py; do not edit by hand.")
    print('#include "game/sound/snd7_hw_tables.h"')
    print()
    print("// Entry i = floor((2^(i / 768) - 1) * 65536 + 0.5): the timer fraction of i / 64 semitones.")
    print("// clang-format off")
    print("const uint16_t kSnd7PitchTable[kSnd7PitchEntries] = {")
    for start in range(0, ENTRIES, PER_LINE):
        row = ", ".join(str(v) for v in values[start:start + PER_LINE])
        print(f"    {row},")
    print("};")
    print("// clang-format on")


if __name__ == "__main__":
    main()
