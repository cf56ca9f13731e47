/*
 * Base overlay object: it stores its rectangle, draws and hit-tests nothing, and supplies
 * saturating squared distances and the lookup of a view's mapping.
 */
#include "beam/DataPointObject.h"

#include "framework/Archive.h"
#include "framework/View.h"

#include <limits>

IMPLEMENT_SERIAL(CDataPointObject, CObject, 1)

void CDataPointObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_Rect;
    else ar >> m_Rect;
}

void CDataPointObject::RecalcRect()
{
    m_Rect.SetRectEmpty();
}

void CDataPointObject::Draw(CDC*, CDocument*, CView*, bool)
{
}

uint64_t CDataPointObject::FindNearest(CPoint, CPoint&, int&)
{
    return kNoHandleDistance;
}

uint64_t CDataPointObject::SquaredDistance(int64_t dx, int64_t dy)
{
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // The magnitude comes from unsigned negation, so even the most negative int64 has one.
    const uint64_t ax = dx < 0 ? 0 - static_cast<uint64_t>(dx) : static_cast<uint64_t>(dx);
    const uint64_t ay = dy < 0 ? 0 - static_cast<uint64_t>(dy) : static_cast<uint64_t>(dy);
    // A magnitude past 32 bits would overflow its square, so the result saturates. For example, dx
    // = 2^32 gives the maximum, while dx = 3, dy = 4 gives 25.
    if (ax > 0xFFFFFFFFu || ay > 0xFFFFFFFFu) return kMax;
    const uint64_t sx = ax * ax;
    const uint64_t sum = sx + ay * ay;
    return sum < sx ? kMax : sum;
}

const COverlayMapping* CDataPointObject::MappingOf(const CView* pView)
{
    return dynamic_cast<const COverlayMapping*>(pView);
}
