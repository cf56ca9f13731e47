// The guiding step of CGuiding after each picture, and the guide line along which a laser focus
// moves: its drawn path or the straight line in its direction.

#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "datapoint/DataPointDoc.h"
#include "guiding/Guiding.h"
#include "imaging/Image.h"
#include "imaging/Numerics.h"

#include <algorithm>
#include <cmath>

void CGuiding::InitGuide(const CDataPointDoc& dataPoint, const CBeamStop& focus, bool backOff)
{
    const CSize size = dataPoint.GetImageSize();
    m_PictureWidth = size.cx;
    m_PictureHeight = size.cy;
    if (focus.m_Points.size() > 1) {
        focus.Sample(m_PathPoints);
        m_PathWalk = CPathWalk(m_PathPoints, 1.0);
        double distance = focus.ParameterOnPath(m_PathPoints) * focus.PathLength(m_PathPoints, -1, true);
        if (backOff) distance -= m_BeamAdvance;
        m_Distance = dataPoint.NmToPixelLength(distance);
        m_PathLength = focus.PathLength(m_PathPoints, -1, false);
        m_FollowsPath = true;
        return;
    }
    m_FollowsPath = false;
    const double length = std::hypot(double(focus.m_Direction.x), double(focus.m_Direction.y));
    // A focus without direction has a guide line of one point.
    m_DirectionX = length > 0 ? focus.m_Direction.x / length : 0;
    m_DirectionY = length > 0 ? focus.m_Direction.y / length : 0;
    double x = focus.m_Position.x, y = focus.m_Position.y;
    if (backOff) {
        x -= m_BeamAdvance * m_DirectionX;
        y -= m_BeamAdvance * m_DirectionY;
    }
    const CPoint start = dataPoint.NmToPixel(CPoint(TruncateToLong(x), TruncateToLong(y)));
    m_StartX = start.x;
    m_StartY = start.y;
    m_Distance = 0;
}

bool CGuiding::PointOnGuide(double distance, CPoint& point) const
{
    if (m_FollowsPath) {
        if (distance < 0 || distance > m_PathLength) return false;
        // The edge searches ask for one point after the other: the walk goes on from the last one.
        int index = 0;
        point = m_PathWalk.PointAtDistance(distance, index);
        return true;
    }
    if (m_DirectionX == 0 && m_DirectionY == 0 && distance != 0) return false;
    point = CPoint(TruncateToLong(m_StartX + distance * m_DirectionX), TruncateToLong(m_StartY + distance * m_DirectionY));
    return true;
}

bool CGuiding::InsidePicture(CPoint point) const
{
    return point.x > 0 && point.x < m_PictureWidth && point.y > 0 && point.y < m_PictureHeight;
}

bool CGuiding::PositionAt(double distance, CPoint& point) const
{
    return PointOnGuide(distance, point) && InsidePicture(point);
}

void CGuiding::MoveAtConstantVelocity(CDataPointDoc& dataPoint, CBeamStop& focus, LONG elapsed)
{
    InitGuide(dataPoint, focus, false);
    // The speed is taken per 600 s, although the focus dialog calls it nm/hour.
    const double advance = elapsed / 600.0 * focus.m_Speed;  // nm
    // The new place is worked out in nanometres before anything is rounded: growth cones move a
    // fraction of a pixel per cycle, which whole pixels (or the nearest path sample) would lose.
    CPoint target;
    if (m_FollowsPath) {
        const double unitX = static_cast<double>(focus.UnitX()), unitY = static_cast<double>(focus.UnitY());
        const double distance = m_PathWalk.DistanceOf(focus.m_Position.x / unitX, focus.m_Position.y / unitY) +
                                advance / static_cast<double>(focus.UnitLength());
        if (!(distance >= 0 && distance <= m_PathLength)) return;
        double x = 0, y = 0;
        m_PathWalk.ExactPointAtDistance(distance, x, y);
        target = CPoint(TruncateToLong(x * unitX), TruncateToLong(y * unitY));
    } else {
        if (m_DirectionX == 0 && m_DirectionY == 0 && advance != 0) return;
        target = CPoint(TruncateToLong(focus.m_Position.x + advance * m_DirectionX),
                        TruncateToLong(focus.m_Position.y + advance * m_DirectionY));
    }
    if (!InsidePicture(dataPoint.NmToPixel(target))) return;
    if (m_FollowsPath) {
        // Re-anchored on the path, the direction follows the path there.
        focus.m_Position = target;
        focus.SetPositionOnPath(m_PathPoints, focus.ParameterOnPath(m_PathPoints));
    }
    focus.m_Position = target;
}

void CGuiding::GuidingStep(CDataPointDoc& dataPoint, CBeamGuiding* beamGuiding, LONG elapsed)
{
    const CTime now = CTime::GetCurrentTime();
    const LONG sinceLastStep = static_cast<LONG>((now - m_LastStepTime).GetTotalSeconds());
    m_LastStepTime = now;
    m_LastOutcome.clear();
    if (!beamGuiding || !beamGuiding->GetBeamPath()) return;

    CBeamPath path(*beamGuiding->GetBeamPath());
    // Each focus's move, or why it stayed, for the status bar.
    auto note = [&](int index, CPoint before, const CBeamStop& focus, const CString& stays) {
        const double moved = std::hypot(double(focus.m_Position.x) - before.x, double(focus.m_Position.y) - before.y);
        m_LastOutcome += Format(m_LastOutcome.empty() ? "Guiding: focus %i " : "; focus %i ", index);
        if (moved > 0) m_LastOutcome += Format("moved %.1f \xB5m", moved / 1000);
        else m_LastOutcome += stays.empty() ? CString("stays") : "stays: " + stays;
    };
    int index = 0;
    if (m_Method == kConstantVelocity) {
        for (CBeamStop* focus : path.Stops()) {
            const CPoint before = focus->m_Position;
            MoveAtConstantVelocity(dataPoint, *focus, sinceLastStep);
            note(++index, before, *focus, CString());
        }
    } else if (m_Method == kFeedbackGuiding) {
        const CRect& region = dataPoint.m_DetectionRegion;
        if (region.IsRectEmpty()) CalcDetectionImage(dataPoint, beamGuiding);
        else CalcDetectionImageInRect(dataPoint, region.left, region.top, region.right, region.bottom);
        for (CBeamStop* focus : path.Stops()) {
            const CPoint before = focus->m_Position;
            const CString stays = FeedbackStep(dataPoint, *focus, elapsed);
            note(++index, before, *focus, stays);
        }
        if (dataPoint.m_pCone && dataPoint.m_pCone->StorageDepth() == 1) dataPoint.m_pCone->ConvertToBinary();
    }
    path.UpdateOutlines(*beamGuiding);

    dataPoint.PlaceOnCamera(path);
    if (m_Method == kConstantVelocity || m_Method == kFeedbackGuiding) beamGuiding->SetBeamPath(&path, false);
    else beamGuiding->TakePlacement(path);

    dataPoint.m_pLaserPath = std::make_unique<CBeamPath>(path);
    dataPoint.m_pLaserPath->m_BeamOn = beamGuiding->IsBeamOn();
}
