#pragma once
// Grey-level histogram of a picture (256 bins of 8-bit levels) and the contrast cut that picks the
// lower and upper levels of a stretch.

#include "framework/Object.h"

class Histogram : public CObject {
    DECLARE_DYNAMIC(Histogram)
public:
    Histogram();

    // The bin in 1..254 with the largest count (the lowest on equal counts); 0 when all are 0.
    int PeakBin() const;
    // Cut at t = trunc(count of the peak bin × fraction): low is the first bin from 1 upward whose
    // count is ≥ t, high the first from 254 downward, stopping at 0. When no bin up to 254 reaches t
    // (a fraction above 1) the upward search stops with low = 255, so low ≥ high says "no range".
    void FindLimits(double fraction, BYTE& low, BYTE& high) const;

    DWORD m_Total;
    DWORD m_Bins[256];
};
