#pragma once
// Base of the overlay objects a data point carries (laser foci): bounding rectangle, drawing and
// hit-testing of handles. Coordinates are nanometres in the picture frame.

#include "framework/Geometry.h"
#include "framework/Object.h"

#include <cstdint>
#include <limits>

class CDC;
class CDocument;
class CView;

// How a view that draws overlay objects maps nanometres to its logical pixels: the document's
// picture pixels (integer division by nm per pixel times binning) times the view's zoom. The map
// has no offset (scrolling is the device context's viewport origin), so it also maps sizes. The
// data point view implements it; overlay objects find it on the view they are drawn into.
class COverlayMapping {
public:
    virtual CPoint NmToView(CPoint nm) const = 0;

protected:
    ~COverlayMapping() = default;
};

class CDataPointObject : public CObject {
    DECLARE_SERIAL(CDataPointObject)
public:
    // Squared distance that means "no handle": nothing reported by FindNearest is accepted unless it
    // is strictly smaller. Distances stay in 64 bits, so the caller's own rule decides at any scale.
    static constexpr uint64_t kNoHandleDistance = std::numeric_limits<uint64_t>::max();

    CDataPointObject() = default;
    CDataPointObject(const CDataPointObject&) = default;
    CDataPointObject& operator=(const CDataPointObject&) = default;

    // The bounding rectangle (16 bytes).
    void Serialize(CArchive& ar) override;

    // Recomputes m_Rect from the object's points; the base has none and sets it empty.
    virtual void RecalcRect();
    // Draws into a view of pDoc; realized: the object belongs to another data point and is drawn as
    // part of the path that was run. A view without an overlay mapping shows no overlays.
    virtual void Draw(CDC* pDC, CDocument* pDoc, CView* pView, bool realized);
    // Squared distance from point to the nearest handle; writes that handle's position and
    // identifier. The base has no handles: kNoHandleDistance, nothing written.
    virtual uint64_t FindNearest(CPoint point, CPoint& handlePos, int& handleId);

    void SetRect(LONG left, LONG top, LONG right, LONG bottom) { m_Rect.SetRect(left, top, right, bottom); }

    // Squared distance in 64 bits (coordinates in nm overflow 32 bits), saturating.
    static uint64_t SquaredDistance(int64_t dx, int64_t dy);
    // The overlay mapping of a view, or null.
    static const COverlayMapping* MappingOf(const CView* pView);

    CRect m_Rect;
};
