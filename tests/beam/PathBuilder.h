#pragma once
// Laser paths for the beam control tests: point foci and scanning foci along a straight curve.

#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "imaging/SmoothCurve.h"

#include <memory>

inline CBeamStop* MakePointStop(CPoint position, LONG dwell, CPoint size = CPoint())
{
    auto* stop = new CBeamStop;
    stop->m_Position = position;
    stop->m_Dwell = dwell;
    stop->m_Size = size;
    return stop;
}

// A scanning focus whose curve is the straight line (x0 + s, y0) in nm (units of 1 nm).
inline CBeamStop* MakeScanningStop(CPoint position, LONG dwell, LONG range, double x0, double y0)
{
    CBeamStop* stop = MakePointStop(position, dwell);
    stop->m_Range = range;
    stop->m_pCurve = std::make_unique<CSmoothCurve>();
    stop->m_pCurve->m_Degree = 1;
    stop->m_pCurve->m_Coefficients = {1.0, x0, 0.0, y0};
    return stop;
}
