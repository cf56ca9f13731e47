/*
 * Keeps one process-wide set of fill arrays behind static accessors. A CFillScratchHold allocates
 * them if they are absent and frees them only if it was the holder that allocated them.
 */
#include "imaging/FillScratch.h"

#include <memory>

namespace {

struct Scratch {
    std::unique_ptr<WORD[]> x, y;
    std::unique_ptr<BYTE[]> direction;
};

Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

}  // namespace

bool CFillScratch::IsAllocated()
{
    return TheScratch().x != nullptr;
}

WORD* CFillScratch::X()
{
    return TheScratch().x.get();
}

WORD* CFillScratch::Y()
{
    return TheScratch().y.get();
}

BYTE* CFillScratch::Direction()
{
    return TheScratch().direction.get();
}

// m_Allocated is true only for the outermost holder, so nested holders leave the arrays alone.
CFillScratchHold::CFillScratchHold() : m_Allocated(!CFillScratch::IsAllocated())
{
    if (!m_Allocated) return;
    Scratch& s = TheScratch();
    s.x.reset(new WORD[CFillScratch::kEntries]);
    s.y.reset(new WORD[CFillScratch::kEntries]);
    s.direction.reset(new BYTE[CFillScratch::kEntries]);
}

CFillScratchHold::~CFillScratchHold()
{
    if (!m_Allocated) return;
    Scratch& s = TheScratch();
    s.x.reset();
    s.y.reset();
    s.direction.reset();
}
