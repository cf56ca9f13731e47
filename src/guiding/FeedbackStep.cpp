// The feedback step of CGuiding: one laser focus follows the growth front that the detection picture
// shows along its guide line, and the growth is measured (grown distance, tip outline and curve,
// cell area, axon area).

#include "beam/BeamStop.h"
#include "datapoint/DataPointDoc.h"
#include "guiding/Guiding.h"
#include "imaging/Image.h"
#include "imaging/Numerics.h"
#include "imaging/SmoothCurve.h"
#include "imaging/TipOutline.h"

#include <cmath>

namespace {

constexpr double kSearchStep = 0.1;  // pixels along the guide line

// A copy of the detection picture to paint on, in a depth the outline operations take.
CImage WorkingCopy(const CImage& detection)
{
    CImage copy(detection);
    if (copy.Depth() == 1) copy.ConvertTo16();
    return copy;
}

// The fill count of the black region at seed, painted white on a copy.
uint64_t BlackRegionCount(const CImage& detection, CPoint seed)
{
    CImage copy = WorkingCopy(detection);
    uint64_t count = 0;
    if (seed.x >= 0 && seed.y >= 0)
        copy.BoundaryFill(static_cast<WORD>(std::min<LONG>(seed.x, 65535)), static_cast<WORD>(std::min<LONG>(seed.y, 65535)),
                          copy.White(), count);
    return count;
}

// v rescaled to length 1000 and truncated; a zero vector stays zero.
CPoint Length1000(CPoint v)
{
    double length = std::hypot(double(v.x), double(v.y));
    if (length == 0) length = 0.0001;
    return CPoint(TruncateToLong(v.x * 1000.0 / length), TruncateToLong(v.y * 1000.0 / length));
}

}  // namespace

CString CGuiding::FeedbackStep(CDataPointDoc& dataPoint, CBeamStop& focus, LONG elapsed)
{
    const CImage* detection = dataPoint.m_pCone.get();
    if (!detection) return "no detection picture";
    focus.m_pMarkers = std::make_unique<std::vector<CPoint>>();

    // The guide line starts where the tip was found last time, one beam advance behind the focus.
    InitGuide(dataPoint, focus, true);
    const double distance0 = m_Distance;
    CPoint p0;
    WORD s0 = 0;
    if (!PositionAt(distance0, p0) || !detection->GetPixel16(WORD(p0.x), WORD(p0.y), s0))
        return "its guide line starts off the picture";
    bool haveBlack = s0 == 0;
    CPoint lastBlack = p0;

    // The nearest place along the guide line, each way, where the picture differs from the start. No
    // guide line is longer than its path and the picture together: a search ends there at the latest.
    const double longest = (m_FollowsPath ? m_PathLength : 0) + m_PictureWidth + m_PictureHeight;
    auto search = [&](double step, double& d, CPoint& edge) {
        for (d = distance0 + step;; d += step) {
            CPoint p;
            WORD value = 0;
            if (!(std::fabs(d - distance0) <= longest) || !PositionAt(d, p) || p.x >= LONG(detection->Width()) ||
                p.y >= LONG(detection->Height()) || !detection->GetPixel16(WORD(p.x), WORD(p.y), value))
                return false;
            if (value != s0) {
                edge = p;
                return true;
            }
        }
    };
    double forward = 0, backward = 0;
    CPoint forwardEdge, backwardEdge;
    const bool forwardFound = search(kSearchStep, forward, forwardEdge);
    const bool backwardFound = search(-kSearchStep, backward, backwardEdge);

    // The nearer edge; a tie goes forward.
    const bool found = forwardFound || backwardFound;
    const bool takeForward =
        forwardFound && (!backwardFound || std::fabs(forward - distance0) <= std::fabs(backward - distance0));
    const double dc = found && !takeForward ? backward : forward;
    const CPoint pc = takeForward ? forwardEdge : backwardEdge;

    CPoint searchDirection;
    if (found) {
        // The growth direction: along the path at the edge, or the straight guide line's own.
        searchDirection = Length1000(m_FollowsPath ? focus.DirectionAtDistance(m_PathPoints, dc, false) : focus.m_Direction);
        focus.m_InitialDirection = searchDirection;
    }

    CString stays;
    const double advance = std::fabs(dc - distance0);
    if (advance >= dataPoint.NmToPixelLength(m_MaxStepSize)) {
        stays = Format("Advance %.1f bigger than allowed (%.1f)", dataPoint.PixelToNmLength(advance) / 1000,
                       m_MaxStepSize / 1000.0);
        dataPoint.AddMessage(stays);
    } else if (found) {
        // The focus goes one beam advance beyond the edge, also when that lies off the picture.
        CPoint p;
        if (PointOnGuide(dc + dataPoint.NmToPixelLength(m_BeamAdvance), p)) {
            const CPoint target = dataPoint.PixelToNm(p);
            const double dx = double(target.x) - focus.m_Position.x, dy = double(target.y) - focus.m_Position.y;
            focus.m_Position = target;
            // A tip that grew less than a pixel leaves the focus in place: the direction it had stays,
            // since a straight guide line without direction would never find the tip again.
            const double length = std::hypot(dx, dy);
            if (elapsed > 0 && length > 0) {
                const double perSecond = 600.0 / elapsed;
                focus.m_Direction = CPoint(TruncateToLong(dx * perSecond / length), TruncateToLong(dy * perSecond / length));
            }
        } else {
            stays = "the place beyond the growth front is off its guide line";
        }
    }
    if (!found) return "no growth front on its guide line";

    focus.m_AuxInt = TruncateToLong(dataPoint.PixelToNmLength(dc));
    WORD atEdge = 0;
    if (detection->GetPixel16(WORD(pc.x), WORD(pc.y), atEdge) && atEdge == 0) {
        lastBlack = pc;
        haveBlack = true;
    }

    if (focus.m_Range > 0) {
        CImage copy = WorkingCopy(*detection);
        CPoint end1, end2;
        const LONG r = TruncateToLong(dataPoint.NmToPixelLength(focus.m_Range * 0.75));
        if (TraceOutline(copy, pc.x, pc.y, end1, end2, r, *focus.m_pMarkers) != 0) {
            focus.m_pCurve = std::make_unique<CSmoothCurve>(pc.x, pc.y, end1.x, end1.y, end2.x, end2.y, *focus.m_pMarkers,
                                                            focus.m_Degree);
            CPoint normal = focus.m_pCurve->Normal(0);
            if (int64_t{normal.x} * searchDirection.x + int64_t{normal.y} * searchDirection.y < 0) normal = CPoint(-normal.x, -normal.y);
            focus.m_InitialDirection = normal;
        }
    }

    // Areas are those of the black region at the growth front; without one they are not measured.
    if (m_CellArea && haveBlack)
        focus.m_AuxB = dataPoint.PixelToNmLength(dataPoint.PixelToNmLength(double(BlackRegionCount(*detection, lastBlack))));

    if (m_FollowsPath && m_PathPoints.size() > 1 && m_AxonArea) {
        // A white cut across the axon where the path starts separates the axon from the cell body.
        CImage copy = WorkingCopy(*detection);
        CPoint start;
        PointOnGuide(0, start);
        const CPoint t = focus.DirectionAtDistance(m_PathPoints, 0, false);
        CutAcross(copy, start.x, start.y, -t.y, t.x, focus.m_StepStart, focus.m_Aux, focus.m_StepEnd);
        if (focus.m_Aux != CPoint(0, 0)) {
            focus.m_StepStart = dataPoint.PixelToNm(focus.m_StepStart);
            focus.m_StepEnd = dataPoint.PixelToNm(focus.m_StepEnd);
            focus.m_Aux = dataPoint.PixelToNm(focus.m_Aux);
            focus.m_Points.front() = focus.m_Aux;
        }
        if (haveBlack)
            focus.m_AuxA = dataPoint.PixelToNmLength(dataPoint.PixelToNmLength(double(BlackRegionCount(copy, lastBlack))));
    }
    return stays;
}
