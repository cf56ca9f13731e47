/*
 * Holds one laser focus: a position, a direction arrow whose length carries the speed, an optional
 * chain of control points forming a spline path, and an optional smooth curve with a four-corner
 * outline. Positions are in nm. The spline samples, outline, markers and step line are in units of
 * m_UnitSize times m_UnitFactor, converted by ToUnits and FromUnits. MoveHandle and DeletePoint
 * keep the position on the spline by recording its fractional distance along the sampled path
 * before a change and restoring it afterwards; SetPositionOnPath then realigns the direction with
 * the path. m_Rect, the bounding box with a margin, is rebuilt by RecalcRect after moves, edits
 * and loading.
 */
#include "beam/BeamStop.h"

#include "beam/BeamGuiding.h"
#include "beam/BeamStopDlg.h"
#include "beam/Calibration.h"
#include "beam/DrawnPath.h"
#include "framework/Archive.h"
#include "framework/DC.h"
#include "framework/Host.h"
#include "imaging/Numerics.h"
#include "imaging/SmoothCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

IMPLEMENT_SERIAL(CBeamStop, CDataPointObject, 1)

namespace {

// Applied only by the constructor; EditProperties, MoveHandle and SetSpeedFromDirection set speeds
// without this cap.
constexpr LONG kMaxNewFocusSpeed = 500000;  // nm/hour
constexpr int kRectMargin = 1000;           // nm around the focus's points
constexpr LONG kMinSpotPixels = 10;         // a spot is drawn at least this large

const COLORREF kPathColor = RGB(64, 192, 0);
const COLORREF kFirstPointColor = RGB(0, 255, 0);
const COLORREF kPointColor = RGB(255, 0, 0);
const COLORREF kSpotColor = RGB(255, 0, 0);
const COLORREF kRealizedSpotColor = RGB(128, 0, 0);
const COLORREF kArrowColor = RGB(255, 192, 0);
const COLORREF kMarkerColor = RGB(0, 0, 255);

void DrawCross(CDC& dc, CPoint p, int halfSize, COLORREF color)
{
    CPen pen(PS_SOLID, 2, color);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(p.x - halfSize, p.y);
    dc.LineTo(p.x + halfSize, p.y);
    dc.MoveTo(p.x, p.y - halfSize);
    dc.LineTo(p.x, p.y + halfSize);
    dc.SelectObject(old);
}

void DrawLine(CDC& dc, CPoint from, CPoint to, COLORREF color)
{
    CPen pen(PS_SOLID, 2, color);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(from);
    dc.LineTo(to);
    dc.SelectObject(old);
}

// Sums in 64 bits so the addition cannot overflow before ClampToLong brings each coordinate back
// into LONG range.
CPoint Add(CPoint a, CPoint b)
{
    return {ClampToLong(int64_t(a.x) + b.x), ClampToLong(int64_t(a.y) + b.y)};
}

// Computed in double, so squaring large coordinates cannot overflow.
double Length(CPoint v)
{
    const double x = v.x, y = v.y;
    return std::sqrt(x * x + y * y);
}

// Writes a DWORD count and then the points. On loading, the count passes ar.Require before
// anything is allocated. The target vector is replaced only after every point has been read, so a
// read that throws leaves it as it was.
void SerializePoints(CArchive& ar, std::vector<CPoint>& points, const char* what)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(points.size());
        for (CPoint p : points) ar << p;
        return;
    }
    DWORD count = 0;
    ar >> count;
    ar.Require(count, 8, what);
    std::vector<CPoint> read(count);
    for (CPoint& p : read) ar >> p;
    points = std::move(read);
}

}  // namespace

CBeamStop::CBeamStop() = default;

CBeamStop::CBeamStop(CPoint position, CPoint direction, CPoint spotSize, const CBeamStopDlg& templ)
    : m_Degree(static_cast<WORD>(templ.m_Degree)),
      m_Range(templ.m_Range),
      m_SpotSize(spotSize),
      m_Size(1, 1),
      m_Dwell(templ.m_Dwell),
      m_Direction(direction),
      m_InitialDirection(direction),
      m_Position(position)
{
    // The speed is six times the arrow length. For example, direction (3000, 4000) has length 5000
    // and gives speed 30000; lengths of about 83,334 and above give kMaxNewFocusSpeed.
    const double speed = 6 * Length(direction);
    m_Speed = speed >= kMaxNewFocusSpeed ? kMaxNewFocusSpeed : static_cast<LONG>(speed);
    // A zero direction gives speed 0, which is raised to 1 so the speed stays positive, as in
    // SetSpeedFromDirection.
    if (m_Speed == 0) m_Speed = 1;
}

// Markers and curve are copied into new objects, so the copy and the original never share them.
CBeamStop::CBeamStop(const CBeamStop& other)
    : CDataPointObject(other),
      m_pMarkers(other.m_pMarkers ? std::make_unique<std::vector<CPoint>>(*other.m_pMarkers) : nullptr),
      m_Offset(other.m_Offset),
      m_Outline(other.m_Outline),
      m_Degree(other.m_Degree),
      m_StepStart(other.m_StepStart),
      m_StepEnd(other.m_StepEnd),
      m_pCurve(other.m_pCurve ? std::make_unique<CSmoothCurve>(*other.m_pCurve) : nullptr),
      m_Aux(other.m_Aux),
      m_Range(other.m_Range),
      m_AuxA(other.m_AuxA),
      m_AuxB(other.m_AuxB),
      m_FocusNumber(other.m_FocusNumber),
      m_AuxInt(other.m_AuxInt),
      m_UnitFactor(other.m_UnitFactor),
      m_UnitSize(other.m_UnitSize),
      m_SpotSize(other.m_SpotSize),
      m_Size(other.m_Size),
      m_Points(other.m_Points),
      m_Speed(other.m_Speed),
      m_Dwell(other.m_Dwell),
      m_Direction(other.m_Direction),
      m_InitialDirection(other.m_InitialDirection),
      m_Position(other.m_Position)
{
}

CBeamStop::~CBeamStop() = default;

// Storing and loading must list the fields in exactly the same order. The four outline corners
// come last.
void CBeamStop::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Direction << m_InitialDirection << m_Offset << m_Dwell << m_Position << m_Size << m_Speed
           << m_SpotSize << m_FocusNumber << m_AuxInt << m_AuxA << m_AuxB << m_Range << m_Aux << m_StepStart
           << m_StepEnd;
        SerializePoints(ar, m_Points, "control point count");
        // A yes/no flag comes before each optional part, telling the loader whether markers or a
        // curve follow.
        ar.WriteYesNo(m_pMarkers != nullptr);
        if (m_pMarkers) SerializePoints(ar, *m_pMarkers, "marker count");
        ar.WriteYesNo(m_pCurve != nullptr);
        if (m_pCurve) m_pCurve->Serialize(ar);
        ar << m_UnitSize << m_UnitFactor << m_Degree;
        for (CPoint corner : m_Outline) ar << corner;
        return;
    }
    ar >> m_Direction >> m_InitialDirection >> m_Offset >> m_Dwell >> m_Position >> m_Size >> m_Speed >> m_SpotSize
        >> m_FocusNumber >> m_AuxInt >> m_AuxA >> m_AuxB >> m_Range >> m_Aux >> m_StepStart >> m_StepEnd;
    SerializePoints(ar, m_Points, "control point count");
    if (ar.ReadYesNo()) {
        auto markers = std::make_unique<std::vector<CPoint>>();
        SerializePoints(ar, *markers, "marker count");
        m_pMarkers = std::move(markers);
    }
    if (ar.ReadYesNo()) {
        // An existing curve object is reused and read into; otherwise one is created first.
        if (!m_pCurve) m_pCurve = std::make_unique<CSmoothCurve>();
        m_pCurve->Serialize(ar);
    }
    ar >> m_UnitSize >> m_UnitFactor >> m_Degree;
    for (CPoint& corner : m_Outline) ar >> corner;
    // m_Rect is not stored; it is rebuilt from the loaded position, direction and control points.
    RecalcRect();
}

CPoint CBeamStop::ArrowTip() const
{
    return Add(m_Position, m_Direction);
}

// Bounds the position, the arrow tip and every control point, then widens each side by kRectMargin
// in 64 bits. For example, position (0,0) with tip (2000,-500) gives left -1000, top -1500, right
// 3000, bottom 1000.
void CBeamStop::RecalcRect()
{
    const CPoint tip = ArrowTip();
    int64_t left = std::min(m_Position.x, tip.x), right = std::max(m_Position.x, tip.x);
    int64_t top = std::min(m_Position.y, tip.y), bottom = std::max(m_Position.y, tip.y);
    for (CPoint p : m_Points) {
        left = std::min<int64_t>(left, p.x);
        right = std::max<int64_t>(right, p.x);
        top = std::min<int64_t>(top, p.y);
        bottom = std::max<int64_t>(bottom, p.y);
    }
    m_Rect.SetRect(ClampToLong(left - kRectMargin), ClampToLong(top - kRectMargin), ClampToLong(right + kRectMargin),
                   ClampToLong(bottom + kRectMargin));
}

// Returns the squared distance to the nearest handle and reports its position and ID. The tip wins
// a tie with the position because of <=, but a control point must be strictly closer, so equal
// control points resolve to the earliest.
uint64_t CBeamStop::FindNearest(CPoint point, CPoint& handlePos, int& handleId)
{
    auto distanceTo = [&](CPoint p) { return SquaredDistance(int64_t(point.x) - p.x, int64_t(point.y) - p.y); };
    const CPoint tip = ArrowTip();
    uint64_t best = distanceTo(m_Position);
    handlePos = m_Position;
    handleId = kPositionHandle;
    const uint64_t toTip = distanceTo(tip);
    if (toTip <= best) {
        best = toTip;
        handlePos = tip;
        handleId = kArrowHandle;
    }
    for (size_t i = 0; i < m_Points.size(); ++i) {
        const uint64_t d = distanceTo(m_Points[i]);
        if (d < best) {
            best = d;
            handlePos = m_Points[i];
            handleId = kFirstPointHandle + static_cast<int>(i);
        }
    }
    return best;
}

void CBeamStop::Draw(CDC* pDC, CDocument*, CView* pView, bool realized)
{
    const COverlayMapping* map = MappingOf(pView);
    // Nothing is drawn without a DC or when the view gives no overlay mapping.
    if (!pDC || !map) return;
    CDC& dc = *pDC;
    // The spline through the control points is drawn only for foci not yet realised and only with
    // at least two points.
    if (!realized && m_Points.size() >= 2) DrawPath(dc, *map);

    const COLORREF spotColor = realized ? kRealizedSpotColor : kSpotColor;
    CPen spotPen(PS_SOLID, 1, spotColor);
    CBrush spotBrush(spotColor);
    CPen* oldPen = dc.SelectObject(&spotPen);
    CBrush* oldBrush = dc.SelectObject(&spotBrush);
    // The outline polygon is drawn only when its first corner is set, the range is nonzero and a
    // curve exists. Otherwise an ellipse sized from m_Size plus m_SpotSize is drawn around the
    // position.
    if (m_Outline[0] != CPoint() && m_Range != 0 && m_pCurve) {
        CPoint corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = map->NmToView(FromUnits(m_Outline[i]));
        dc.Polygon(corners, 4);
    } else {
        const CPoint centre = map->NmToView(m_Position);
        const CPoint size = map->NmToView(Add(m_Size, m_SpotSize));
        // Each axis is at least kMinSpotPixels. For example, a mapped size of 4 by 30 gives half
        // extents 5 and 15.
        const LONG halfWidth = std::max(size.x, kMinSpotPixels) / 2, halfHeight = std::max(size.y, kMinSpotPixels) / 2;
        dc.Ellipse(centre.x - halfWidth, centre.y - halfHeight, centre.x + halfWidth, centre.y + halfHeight);
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    // A realised focus shows only its spot; the arrow, curve, markers and step line are drawn only
    // while planning.
    if (realized) return;

    DrawLine(dc, map->NmToView(m_Position), map->NmToView(ArrowTip()), kArrowColor);
    if (m_pCurve) DrawCurve(dc, *map);
    if (m_pMarkers)
        for (CPoint marker : *m_pMarkers) dc.SetPixel(map->NmToView(FromUnits(marker)), kMarkerColor);
    // A zero step start means there is no step line to draw.
    if (m_StepStart != CPoint())
        DrawLine(dc, map->NmToView(FromUnits(m_StepStart)), map->NmToView(FromUnits(m_StepEnd)), kMarkerColor);
}

void CBeamStop::DrawCurve(CDC& dc, const COverlayMapping& map)
{
    constexpr int kSteps = 50;
    const CSmoothCurve& curve = *m_pCurve;
    const int64_t unit = UnitLength();
    // h is half the range in curve units, using integer division. For example, m_Range 1000 with
    // unit 100 gives h 5. If the curve extent is only 3, m_Range itself is cut to 600 and h to 3,
    // so drawing can change the stored range.
    double h = static_cast<double>((m_Range / 2) / unit);
    if (curve.m_Extent < h) {
        m_Range = TruncateToLong(2 * curve.m_Extent * static_cast<double>(unit));
        h = curve.m_Extent;
    }
    // Nothing to draw over an empty (or damaged) range; and the steps below must advance.
    if (!(h > 0) || !std::isfinite(h)) return;
    const double step = 2 * h / kSteps;
    std::vector<CPoint> points;
    // The size guard keeps the count at kSteps + 1 at most, even if rounding keeps s within h for
    // one extra step.
    for (double s = -h; s <= h && points.size() <= kSteps; s += step)
        points.push_back(map.NmToView(FromUnits(curve.PointAt(s))));
    CPen pen(PS_SOLID, 2, RGB(255, 255, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.Polyline(points.data(), static_cast<int>(points.size()));
    dc.SelectObject(old);
}

void CBeamStop::DrawPath(CDC& dc, const COverlayMapping& map) const
{
    std::vector<CPoint> controls;
    controls.reserve(m_Points.size());
    for (CPoint p : m_Points) controls.push_back(map.NmToView(p));
    const std::vector<CPoint> spline = SplinePoints(controls);
    CPen pen(PS_SOLID, 2, kPathColor);
    CPen* old = dc.SelectObject(&pen);
    dc.Polyline(spline.data(), static_cast<int>(spline.size()));
    dc.SelectObject(old);
    // The first control point gets a larger green cross under a smaller red one, marking where the
    // path starts.
    DrawCross(dc, controls[0], 8, kFirstPointColor);
    DrawCross(dc, controls[0], 6, kPointColor);
    for (size_t i = 1; i < controls.size(); ++i) DrawCross(dc, controls[i], 8, kPointColor);
}

// Returns -1 and leaves the focus unchanged when the dialog is cancelled or apply is false.
// Otherwise it copies the fields back and returns dlg.UpdateAll().
int CBeamStop::EditProperties(bool apply)
{
    CBeamStopDlg dlg;
    dlg.m_PositionX = m_Position.x;
    dlg.m_PositionY = m_Position.y;
    dlg.m_DirectionX = m_Direction.x;
    dlg.m_DirectionY = m_Direction.y;
    dlg.m_SizeX = m_Size.x;
    dlg.m_SizeY = m_Size.y;
    dlg.m_Dwell = m_Dwell;
    dlg.m_Speed = m_Speed;
    dlg.m_Range = m_Range;
    dlg.m_Degree = m_Degree;
    dlg.m_OffsetX = m_Offset.x;
    dlg.m_OffsetY = m_Offset.y;
    if (dlg.DoModal() != IDOK || !apply) return -1;

    m_Dwell = dlg.m_Dwell;
    m_Position = CPoint(dlg.m_PositionX, dlg.m_PositionY);
    m_Size = CPoint(dlg.m_SizeX, dlg.m_SizeY);
    m_Direction = CPoint(dlg.m_DirectionX, dlg.m_DirectionY);
    if (dlg.m_Speed != m_Speed) {
        // A new speed scales the direction, whose length carries the speed.
        const double d = std::max(6 * Length(m_Direction), 1.0);
        // For example, direction (3000, 4000) has speed 30000. A new speed of 60000 gives d 30000
        // and direction (6000, 8000), from which SetSpeedFromDirection recomputes 60000.
        m_Direction = CPoint(TruncateToLong(m_Direction.x * static_cast<double>(dlg.m_Speed) / d),
                             TruncateToLong(m_Direction.y * static_cast<double>(dlg.m_Speed) / d));
    }
    // The speed is always recomputed from the final direction, so truncation in the scaling can
    // shift the typed speed slightly.
    SetSpeedFromDirection();
    m_Range = dlg.m_Range;
    m_Degree = static_cast<WORD>(dlg.m_Degree);
    m_Offset = CPoint(dlg.m_OffsetX, dlg.m_OffsetY);
    RecalcRect();
    return dlg.UpdateAll();
}

void CBeamStop::SetSpeedFromDirection()
{
    m_Speed = std::max<LONG>(TruncateToLong(6 * Length(m_Direction)), 1);
}

void CBeamStop::MoveHandle(CPoint delta, const CRect& bounds, int handle)
{
    // Moving the position is refused, with no other effect, if it would leave bounds. The right
    // and bottom edges are exclusive.
    if (handle == kPositionHandle) {
        const int64_t x = int64_t(m_Position.x) + delta.x, y = int64_t(m_Position.y) + delta.y;
        if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) return;
        m_Position = CPoint(static_cast<LONG>(x), static_cast<LONG>(y));
    } else if (handle == kArrowHandle) {
        m_Direction = Add(m_Direction, delta);
        SetSpeedFromDirection();
    } else if (handle >= kFirstPointHandle && static_cast<size_t>(handle - kFirstPointHandle) < m_Points.size()) {
        const size_t i = handle - kFirstPointHandle;
        // Moving the first control point clears the step line.
        if (i == 0) m_StepStart = m_StepEnd = CPoint();
        std::vector<CPoint> sampled;
        Sample(sampled);
        // The position's fraction along the path is taken before the point moves, then restored on
        // the reshaped path.
        const double parameter = ParameterOnPath(sampled);
        m_Points[i] = Add(m_Points[i], delta);
        Sample(sampled);
        SetPositionOnPath(sampled, parameter);
    }
    // With a path, a moved position or arrow is snapped back onto the path at the nearest sample,
    // and the direction is realigned.
    if ((handle == kPositionHandle || handle == kArrowHandle) && m_Points.size() > 1) {
        std::vector<CPoint> sampled;
        Sample(sampled);
        SetPositionOnPath(sampled, ParameterOnPath(sampled));
    }
    // Any move discards the curve and markers. The current direction becomes the initial direction
    // that OverlapSide compares against.
    m_pCurve.reset();
    m_pMarkers.reset();
    m_InitialDirection = m_Direction;
    RecalcRect();
}

int64_t CBeamStop::UnitX() const
{
    // The unit length in nm on x. A zero product falls back to 1, so ToUnits never divides by
    // zero.
    const int64_t product = int64_t(m_UnitSize.x) * m_UnitFactor;
    return product == 0 ? 1 : product;
}

int64_t CBeamStop::UnitY() const
{
    const int64_t product = int64_t(m_UnitSize.y) * m_UnitFactor;
    return product == 0 ? 1 : product;
}

CPoint CBeamStop::ToUnits(CPoint nm) const
{
    // Integer division truncates toward zero. For example, with unit 100, 250 nm becomes 2 and
    // -250 becomes -2.
    return {ClampToLong(nm.x / UnitX()), ClampToLong(nm.y / UnitY())};
}

CPoint CBeamStop::FromUnits(CPoint units) const
{
    // Products beyond 32 bits only come from damaged records; clamp rather than wrap.
    auto times = [](LONG v, int64_t unit) {
        const double product = static_cast<double>(v) * static_cast<double>(unit);
        return TruncateToLong(product);
    };
    return {times(units.x, UnitX()), times(units.y, UnitY())};
}

void CBeamStop::AddPoint(LONG x, LONG y, LONG unitSizeX, LONG unitSizeY, LONG unitFactor)
{
    // Unit size and factor are overwritten on every call.
    m_UnitSize = CPoint(unitSizeX, unitSizeY);
    m_UnitFactor = unitFactor;
    // While there are fewer than two points, the path is seeded with the position and the arrow
    // tip and x, y are ignored; afterwards (x, y) is appended.
    if (m_Points.size() < 2) {
        m_Points.push_back(m_Position);
        m_Points.push_back(ArrowTip());
    } else {
        m_Points.emplace_back(x, y);
    }
}

void CBeamStop::Sample(std::vector<CPoint>& points) const
{
    // With fewer than two control points the output is left untouched; callers here pass empty
    // vectors, which the path methods treat as no path.
    if (m_Points.size() < 2) return;
    std::vector<CPoint> units;
    units.reserve(m_Points.size());
    for (CPoint p : m_Points) units.push_back(ToUnits(p));
    points = SplinePoints(units);
}

double CBeamStop::PathLength(const std::vector<CPoint>& points, int upTo, bool scaled) const
{
    return ::PathLength(points, upTo, scaled ? static_cast<double>(UnitLength()) : 1.0);
}

int CBeamStop::IndexAtDistance(const std::vector<CPoint>& points, double distance, double& remainder, bool scaled,
                               bool random) const
{
    return ::IndexAtDistance(points, distance, remainder, scaled ? static_cast<double>(UnitLength()) : 1.0, random);
}

CPoint CBeamStop::PointAtDistance(const std::vector<CPoint>& points, double distance, int& index) const
{
    return ::PointAtDistance(points, distance, index);
}

CPoint CBeamStop::DirectionAtDistance(const std::vector<CPoint>& points, double distance, bool scaled) const
{
    return ::DirectionAtDistance(points, distance, scaled ? static_cast<double>(UnitLength()) : 1.0);
}

// The result is the fraction, from 0 to 1, of path length up to the sample nearest the position.
// On equal distances the first sample wins.
double CBeamStop::ParameterOnPath(const std::vector<CPoint>& points) const
{
    if (points.empty()) return 0;
    const CPoint position = ToUnits(m_Position);
    size_t nearest = 0;
    uint64_t best = std::numeric_limits<uint64_t>::max();
    for (size_t i = 0; i < points.size(); ++i) {
        const uint64_t d = SquaredDistance(int64_t(points[i].x) - position.x, int64_t(points[i].y) - position.y);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    const double whole = PathLength(points, -1, true);
    // A path whose points all coincide has no length to measure along: its start.
    if (!(whole > 0)) return 0;
    return PathLength(points, static_cast<int>(nearest), true) / whole;
}

void CBeamStop::SetPositionOnPath(const std::vector<CPoint>& points, double parameter)
{
    if (points.empty()) return;
    // The whole length is scaled by UnitLength and divided back, so distance is in the samples'
    // unit space.
    const double distance = parameter * PathLength(points, -1, true) / static_cast<double>(UnitLength());
    int k = 0;
    m_Position = FromUnits(PointAtDistance(points, distance, k));

    // Realign the direction with the path: widen a window around the point reached until its chord
    // is long enough to give a direction (30 units squared) or spans the whole path.
    const int last = static_cast<int>(points.size()) - 1;
    // The window starts at the sample before k and at k, and grows by one sample on each side per
    // pass.
    int first = std::max(k - 1, 0), end = k;
    double chordX = 0, chordY = 0, squared = 0;
    for (;;) {
        chordX = static_cast<double>(points[end].x) - points[first].x;
        chordY = static_cast<double>(points[end].y) - points[first].y;
        squared = chordX * chordX + chordY * chordY;
        if (squared >= 30 || (first == 0 && end == last)) break;
        first = std::max(first - 1, 0);
        end = std::min(end + 1, last);
    }
    // If even the whole path's chord is shorter than that, the direction is kept.
    if (squared < 30) return;
    const double length = std::sqrt(squared);
    // The new direction points along the chord with length m_Speed / 6, so the speed is kept. For
    // example, speed 30000 and chord (3,4) give (3000, 4000).
    m_Direction = CPoint(TruncateToLong(m_Speed * chordX / (6 * length)), TruncateToLong(m_Speed * chordY / (6 * length)));
}

void CBeamStop::DeletePoint(int handle)
{
    // Handles that are not control points are ignored.
    if (handle < kFirstPointHandle || static_cast<size_t>(handle - kFirstPointHandle) >= m_Points.size()) return;
    std::vector<CPoint> sampled;
    Sample(sampled);
    const double parameter = ParameterOnPath(sampled);
    m_Points.erase(m_Points.begin() + (handle - kFirstPointHandle));
    // A path cannot keep a single point. Dropping below two clears all points and the step line
    // and leaves the position where it was.
    if (m_Points.size() < 2) {
        m_Points.clear();
        m_StepStart = m_StepEnd = CPoint();
        return;
    }
    Sample(sampled);
    SetPositionOnPath(sampled, parameter);
}

bool CBeamStop::OverlapSide(CPoint d) const
{
    // True when d points against the initial direction (negative dot product); always false while
    // the initial direction is zero. For example, (1,0) against (-2,5) gives -2, so true.
    return m_InitialDirection != CPoint() &&
           int64_t(m_InitialDirection.x) * d.x + int64_t(m_InitialDirection.y) * d.y < 0;
}

// Returns a vector of length overlap along d. d is normalised to length 1000, then scaled by
// overlap / 1000. For example, d (3,4) with overlap 500 gives (600,800), then (300,400); a
// near-zero d uses length 1.
CPoint CBeamStop::OverlapVector(CPoint d, double overlap)
{
    const double x = d.x, y = d.y;
    double length = x * x + y * y;
    length = length < 0.000001 ? 1.0 : std::sqrt(length);
    const CPoint u(TruncateToLong(1000 * x / length), TruncateToLong(1000 * y / length));
    return {TruncateToLong(overlap / 1000 * u.x), TruncateToLong(overlap / 1000 * u.y)};
}

void CBeamStop::UpdateOutline(const CBeamGuiding& guiding)
{
    // Only foci with a positive range get an outline.
    if (m_Range <= 0) return;
    const CPoint d = OverlapDirection(m_Position.x, m_Position.y);
    const bool side = OverlapSide(d);
    const double overlap = guiding.m_LaserCellOverlap;
    CPoint q = CurvePoint(0);
    if (overlap > 0) {
        const CPoint o = OverlapVector(d, overlap);
        // The curve start is shifted by the overlap along d when side is true and against d
        // otherwise. The far edge e then lies one d the opposite way.
        q = side ? Add(q, o) : Add(q, -o);
    }
    const CPoint e = ToUnits(side ? Add(q, -d) : Add(q, d));
    q = ToUnits(q);
    const CPoint size = ToUnits(m_Size);
    // Corners run along q's edge and then back along e's, so the polygon does not cross itself.
    // Both edges are m_Size.x units wide, centred horizontally.
    m_Outline = {CPoint(q.x - size.x / 2, q.y), CPoint(q.x + size.x / 2, q.y), CPoint(e.x + size.x / 2, e.y),
                 CPoint(e.x - size.x / 2, e.y)};
}

CPoint CBeamStop::CurvePoint(double s) const
{
    // Without a curve the point is (0,0). Otherwise s in nm is divided by UnitLength to give the
    // curve parameter.
    if (!m_pCurve) return {};
    return FromUnits(m_pCurve->PointAt(s / static_cast<double>(UnitLength())));
}
