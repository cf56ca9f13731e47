/*
 * Finds the fullest grey level and the contrast cut around it, searching only the inner bins 1 to
 * 254. Bin 0 still sets the threshold when every inner bin is empty.
 */
#include "imaging/Histogram.h"

#include <cmath>

IMPLEMENT_DYNAMIC(Histogram, CObject)

Histogram::Histogram() : m_Total(0), m_Bins{} {}

int Histogram::PeakBin() const
{
    int peak = 0;
    DWORD peakCount = 0;
    for (int bin = 1; bin <= 254; ++bin) {
        if (m_Bins[bin] > peakCount) {
            peak = bin;
            peakCount = m_Bins[bin];
        }
    }
    return peak;
}

void Histogram::FindLimits(double fraction, BYTE& low, BYTE& high) const
{
    // Peak count 1000 with fraction 0.25 gives t = 250. A fraction of 0 gives t = 0, so low = 1
    // and high = 254.
    const double threshold = std::trunc(m_Bins[PeakBin()] * fraction);
    int bin = 1;
    while (bin <= 254 && m_Bins[bin] < threshold) ++bin;
    low = static_cast<BYTE>(bin);
    bin = 254;
    while (bin > 0 && m_Bins[bin] < threshold) --bin;
    high = static_cast<BYTE>(bin);
}
