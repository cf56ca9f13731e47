/*
 * Checks Histogram's empty state, its PeakBin search and the low and high limits that FindLimits
 * derives from a fraction of the peak. HistogramOf builds each input by writing chosen counts
 * straight into m_Bins. The large counts put in bins 0 and 255 show that the end bins never count
 * as a peak or as a limit.
 */
#include "imaging/Histogram.h"

#include <gtest/gtest.h>

namespace {

// Only m_Bins is written, and m_Total is left as the default constructor set it.
Histogram HistogramOf(std::initializer_list<std::pair<int, DWORD>> bins)
{
    Histogram h;
    for (const auto& [bin, count] : bins) h.m_Bins[bin] = count;
    return h;
}

TEST(Histogram, StartsEmpty)
{
    const Histogram h;
    EXPECT_EQ(h.m_Total, 0u);
    for (DWORD count : h.m_Bins) EXPECT_EQ(count, 0u);
}

TEST(Histogram, PeakBinIgnoresTheEndBinsAndPrefersTheLowestOnTies)
{
    struct Case {
        const char* name;
        Histogram histogram;
        int peak;
    };
    // In "tie", bins 3 and 7 both hold 9 and bin 0's 500 is skipped, so the lowest bin, 3, is
    // reported. A histogram that is all zero, or has counts only in the end bins, reports 0.
    const Case cases[] = {
        {"all zero", HistogramOf({}), 0},
        {"only the end bins", HistogramOf({{0, 100}, {255, 100}}), 0},
        {"tie", HistogramOf({{0, 500}, {7, 9}, {3, 9}, {200, 8}}), 3},
        {"bin 254", HistogramOf({{254, 2}, {1, 1}}), 254},
    };
    for (const Case& c : cases) EXPECT_EQ(c.histogram.PeakBin(), c.peak) << c.name;
}

TEST(Histogram, FindLimitsCutsAtAFractionOfThePeak)
{
    struct Case {
        const char* name;
        double fraction;
        int low, high;
    };
    // Peak 100 in bin 100; 50 in bins 40 and 160; 10 in bins 2 and 250.
    const Histogram h = HistogramOf({{100, 100}, {40, 50}, {160, 50}, {2, 10}, {250, 10}, {0, 1000}, {255, 1000}});
    // With a peak of 100, fraction 0.1 gives a threshold of 10, so bins 2 and 250 are the
    // outermost that qualify. Fraction 1.5 gives 150, no bin qualifies, and low comes back 255 and
    // high 0.
    const Case cases[] = {
        {"zero: every bin qualifies", 0.0, 1, 254},
        {"a tenth", 0.1, 2, 250},
        {"a half", 0.5, 40, 160},
        {"exactly 1: only the peak", 1.0, 100, 100},
        {"above 1: no bin, the search ends", 1.5, 255, 0},
    };
    for (const Case& c : cases) {
        BYTE low = 0, high = 0;
        h.FindLimits(c.fraction, low, high);
        EXPECT_EQ(low, c.low) << c.name;
        EXPECT_EQ(high, c.high) << c.name;
    }
}

TEST(Histogram, FindLimitsTruncatesTheThreshold)
{
    // 9 × 0.5 = 4.5 → 4: a bin of 4 qualifies.
    const Histogram h = HistogramOf({{10, 9}, {5, 4}, {20, 3}});
    BYTE low = 0, high = 0;
    h.FindLimits(0.5, low, high);
    EXPECT_EQ(low, 5);
    EXPECT_EQ(high, 10);
}

}  // namespace
