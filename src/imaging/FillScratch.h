#pragma once
// The fill stack shared by every region fill of the process: x, y and arrival direction of up to
// 7,000,000 entries (about 35 MB). It is allocated only when absent and released only by the holder
// that allocated it, so a long filter allocates it once around all of its fills. One walk uses it at a
// time: every fill overwrites the arrays.

#include "framework/Types.h"

class CFillScratch {
public:
    static constexpr DWORD kEntries = 7000000;
    // A fill stops when its stack reaches this many entries (entries 1 .. kStackLimit−1 are used).
    static constexpr DWORD kStackLimit = 6999990;
    // Arrival directions of a stack entry.
    enum From : BYTE { kSeed = 0, kFromLeft = 1, kFromRight = 2, kFromAbove = 3, kFromBelow = 4 };

    static bool IsAllocated();
    // The three arrays; valid while a holder keeps the scratch.
    static WORD* X();
    static WORD* Y();
    static BYTE* Direction();
};

// Keeps the fill scratch for its scope: allocates it when absent, and then releases it at the end.
class CFillScratchHold {
public:
    CFillScratchHold();
    ~CFillScratchHold();
    CFillScratchHold(const CFillScratchHold&) = delete;
    CFillScratchHold& operator=(const CFillScratchHold&) = delete;

private:
    bool m_Allocated;
};
