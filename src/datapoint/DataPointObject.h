#pragma once
// Base of the overlay objects a data point carries (laser foci): bounding rectangle, drawing and
// hit-testing of handles. Coordinates are nanometres in the picture frame.

#include "framework/Geometry.h"
#include "framework/Object.h"

#include <cstdint>

class CDC;
class CDataPointDoc;
class CView;

class CDataPointObject : public CObject {
    DECLARE_SERIAL(CDataPointObject)
public:
    // Squared distance that means "no handle near": nothing reported by FindNearest is accepted
    // unless it is strictly smaller.
    static constexpr DWORD kNoHandleDistance = 4000000000u;

    CDataPointObject() = default;
    CDataPointObject(const CDataPointObject&) = default;
    CDataPointObject& operator=(const CDataPointObject&) = default;

    // The bounding rectangle (16 bytes).
    void Serialize(CArchive& ar) override;

    // Recomputes m_Rect from the object's points; the base has none and sets it empty.
    virtual void RecalcRect();
    // Draws into a view of pDoc; realized: the object belongs to another data point and is drawn as
    // part of the path that was run.
    virtual void Draw(CDC* pDC, CDataPointDoc* pDoc, CView* pView, bool realized);
    // Squared distance from point to the nearest handle; writes that handle's position and
    // identifier. The base has no handles: kNoHandleDistance, nothing written.
    virtual DWORD FindNearest(CPoint point, CPoint& handlePos, int& handleId);

    void SetRect(LONG left, LONG top, LONG right, LONG bottom) { m_Rect.SetRect(left, top, right, bottom); }

    // Squared distance in 64 bits (coordinates in nm overflow 32 bits), saturating.
    static uint64_t SquaredDistance(int64_t dx, int64_t dy);
    // The 32-bit form handles report: distances that do not fit become the largest value, so a
    // far handle never looks near.
    static DWORD ReportedDistance(uint64_t squared);

    CRect m_Rect;
};
