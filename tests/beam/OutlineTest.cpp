/*
 * Checks the four corners a scanning focus computes for its outline from its curve, range, size
 * and the guiding's laser-cell overlap, and that a path's outline update leaves a point focus as
 * it was. ScanningFocusAtOrigin builds a new focus on the heap for each use: the first test owns
 * it through a unique_ptr, the second passes it to a CBeamPath with AddStop and does not delete
 * it. The corners in the cases are in units of m_UnitSize, worked out in the comments from the
 * overlap direction d and its offset o.
 */
#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "imaging/SmoothCurve.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// At (0, 0) the overlap direction is d = (-3175, -15373); rescaled to 1000 it is (-202, -979), so
// the default overlap of 3000 nm moves by o = (-606, -2937).
CBeamStop* ScanningFocusAtOrigin()
{
    auto* stop = new CBeamStop;
    stop->m_Position = {0, 0};
    // A nonzero range gives a scanning focus; the second test sets it to 0 to get a point focus.
    stop->m_Range = 4000;
    stop->m_Size = {600, 0};
    stop->m_UnitSize = {100, 100};
    stop->m_pCurve = std::make_unique<CSmoothCurve>();
    stop->m_pCurve->m_Degree = 1;
    stop->m_pCurve->m_Coefficients = {1, 10, 0, 20};  // curve point 0 = (10, 20) units = (1000, 2000) nm
    return stop;
}

using Outline = std::array<CPoint, 4>;

TEST(BeamStopOutline, CornersAroundTheSweepStart)
{
    CBeamGuiding guiding(nullptr);
    const struct {
        const char* name;
        CPoint initialDirection;
        double overlap;
        Outline outline;
    } cases[] = {
        // q = (1000, 2000) - o = (1606, 4937), e = q + d = (-1569, -10436); in units (16, 49), (-15, -104).
        {"no initial direction: side false", {0, 0}, 3000, {{{13, 49}, {19, 49}, {-12, -104}, {-18, -104}}}},
        // Against d: q = (1000, 2000) + o = (394, -937), e = q - d = (3569, 14436).
        {"initial direction against d: side true", {1, 0}, 3000, {{{0, -9}, {6, -9}, {38, 144}, {32, 144}}}},
        {"along d: side false", {-1, -5}, 3000, {{{13, 49}, {19, 49}, {-12, -104}, {-18, -104}}}},
        // No overlap: q = (1000, 2000), e = (-2175, -13373).
        {"no overlap", {0, 0}, 0, {{{7, 20}, {13, 20}, {-18, -133}, {-24, -133}}}},
    };
    for (const auto& c : cases) {
        // A new focus for each case, so no outline or direction carries over from the case before.
        std::unique_ptr<CBeamStop> stop(ScanningFocusAtOrigin());
        // The initial direction picks the side: zero or along d gives side false, against d gives
        // side true.
        stop->m_InitialDirection = c.initialDirection;
        guiding.m_LaserCellOverlap = c.overlap;
        stop->UpdateOutline(guiding);
        EXPECT_EQ(stop->m_Outline, c.outline) << c.name;
    }
}

TEST(BeamStopOutline, PointFocusKeepsItsOutline)
{
    CBeamGuiding guiding(nullptr);
    CBeamPath path;
    auto* point = ScanningFocusAtOrigin();
    point->m_Range = 0;
    // A marked corner that UpdateOutlines must not overwrite on a point focus.
    point->m_Outline[0] = {5, 5};
    path.AddStop(point);
    path.AddStop(ScanningFocusAtOrigin());
    path.UpdateOutlines(guiding);
    EXPECT_EQ(point->m_Outline, (Outline{{{5, 5}, {0, 0}, {0, 0}, {0, 0}}}));
    // The scanning focus, stop number 2, gets the same first corner as the no-direction case with
    // overlap 3000, so the guiding's default overlap is 3000.
    EXPECT_EQ(path.FindByNumber(2)->m_Outline[0], CPoint(13, 49));
}

}  // namespace
