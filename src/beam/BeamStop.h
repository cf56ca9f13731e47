#pragma once
// One laser focus: position, growth direction and speed, dwell time, wobble size or sweep range, the
// drawn path through its control points, and the fitted tip curve of a scanning focus.

#include "beam/DataPointObject.h"

#include <array>
#include <memory>
#include <vector>

class CBeamGuiding;
class CBeamStopDlg;
class CSmoothCurve;

class CBeamStop : public CDataPointObject {
    DECLARE_SERIAL(CBeamStop)
public:
    // Handle identifiers reported by FindNearest and taken by MoveHandle and DeletePoint.
    enum Handle { kPositionHandle = 1, kArrowHandle = 2, kFirstPointHandle = 3 };

    // For loading: no curve, no markers, degree 5, everything else zero.
    CBeamStop();
    // A new focus at position with direction and spot size; the rest comes from the template.
    CBeamStop(CPoint position, CPoint direction, CPoint spotSize, const CBeamStopDlg& templ);
    CBeamStop(const CBeamStop& other);
    CBeamStop& operator=(const CBeamStop&) = delete;
    ~CBeamStop() override;

    // The focus's own fields (not the bounding rectangle, which is recomputed on loading).
    void Serialize(CArchive& ar) override;

    void RecalcRect() override;
    // The drawn path with its control point crosses, the spot (or the swept outline), the direction
    // arrow, the tip curve, the markers and the step line; realized: the spot only, darker.
    void Draw(CDC* pDC, CDocument* pDoc, CView* pView, bool realized) override;
    uint64_t FindNearest(CPoint point, CPoint& handlePos, int& handleId) override;

    // Moves a handle by delta; the position may not leave bounds (nm). Drops curve and markers.
    void MoveHandle(CPoint delta, const CRect& bounds, int handle);
    // Runs dialog 138 on the focus: the dialog's update-all mask when OK was pressed and apply is
    // true (the focus then takes the values), else -1.
    int EditProperties(bool apply);

    // A scanning focus: it sweeps its range along a fitted curve; otherwise a point focus.
    bool SweepsCurve() const { return m_Range > 0 && m_pCurve != nullptr; }

    // Position + direction, limited to the 32-bit range.
    CPoint ArrowTip() const;

    // Drawn path (control points in nm; sampled path in units, that is picture pixels).
    void AddPoint(LONG x, LONG y, LONG unitSizeX, LONG unitSizeY, LONG unitFactor);
    void Sample(std::vector<CPoint>& points) const;
    double PathLength(const std::vector<CPoint>& points, int upTo, bool scaled) const;
    int IndexAtDistance(const std::vector<CPoint>& points, double distance, double& remainder, bool scaled,
                        bool random) const;
    CPoint PointAtDistance(const std::vector<CPoint>& points, double distance, int& index) const;
    CPoint DirectionAtDistance(const std::vector<CPoint>& points, double distance, bool scaled) const;
    double ParameterOnPath(const std::vector<CPoint>& points) const;
    void SetPositionOnPath(const std::vector<CPoint>& points, double parameter);
    void DeletePoint(int handle);
    // Corners of the area a scanning focus sweeps, in units (only with a range).
    void UpdateOutline(const CBeamGuiding& guiding);
    // Point of the tip curve at signed distance s (nm) from its centre; (0, 0) without a curve.
    CPoint CurvePoint(double s) const;

    // The laser-cell overlap lies on the side of d (the overlap direction at the position) unless the
    // initial direction points against it.
    bool OverlapSide(CPoint d) const;
    // The overlap displacement: d rescaled to 1000, times overlap (nm) / 1000.
    static CPoint OverlapVector(CPoint d, double overlap);

    // Unit conversions: a unit is m_UnitSize.x * m_UnitFactor by m_UnitSize.y * m_UnitFactor nm.
    CPoint ToUnits(CPoint nm) const;
    CPoint FromUnits(CPoint units) const;
    // Length of one unit along the path (the x product), nm.
    int64_t UnitLength() const { return UnitX(); }
    // Unit products; a zero product (a zero scale from the parameters or a file) counts as 1 nm.
    int64_t UnitX() const;
    int64_t UnitY() const;

    std::unique_ptr<std::vector<CPoint>> m_pMarkers;  // drawn as single blue pixels
    CPoint m_Offset;                                 // added last when voltages are computed
    std::array<CPoint, 4> m_Outline{};               // swept area of a scanning focus, units
    WORD m_Degree = 5;                               // degree of the tip curve
    CPoint m_StepStart, m_StepEnd;                   // guiding step line, units; none at (0, 0)
    std::unique_ptr<CSmoothCurve> m_pCurve;          // the curve a scanning focus sweeps along
    CPoint m_Aux;                                    // middle of the axon cut
    LONG m_Range = 0;                                // sweep length along the curve, nm; 0 = point focus
    double m_AuxA = 0;                               // axon area, nm^2
    double m_AuxB = 0;                               // cell area, nm^2
    int16_t m_FocusNumber = 0;
    LONG m_AuxInt = 0;                               // grown distance along the guide line, nm
    LONG m_UnitFactor = 1;
    CPoint m_UnitSize{1, 1};
    CPoint m_SpotSize;                               // laser spot size, nm
    CPoint m_Size;                                   // wobble amplitude of a point focus, nm
    std::vector<CPoint> m_Points;                    // control points of the drawn path, nm
    LONG m_Speed = 0;                                // nm/hour
    LONG m_Dwell = 0;                                // ms; 0 or less = not served
    CPoint m_Direction;                              // growth vector, length speed / 6
    CPoint m_InitialDirection;                       // decides the overlap side
    CPoint m_Position;

private:
    // The curve this focus sweeps (in its units) over its range, in yellow. A range beyond the
    // fitted extent is cut back to the extent: the polynomials mean nothing past their data.
    void DrawCurve(CDC& dc, const COverlayMapping& map);
    void DrawPath(CDC& dc, const COverlayMapping& map) const;

    // Keeps the speed invariant: trunc(6 * |direction|), at least 1.
    void SetSpeedFromDirection();
};
