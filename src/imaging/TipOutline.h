#pragma once
// Measurements on a detection picture (8- or 16-bit, black cell on white background) that the
// feedback step takes around a growth cone: the outline of the tip and a white cut across the axon.
// Both paint into the picture they are given, so they run on a copy.

#include "framework/Geometry.h"

#include <vector>

class CImage;

// Walks the outline of the black region at (x, y) (moved to the nearest black outline pixel first)
// while it stays closer than r pixels to (x, y). The outline pixels taken are appended to points and
// marked; end1 and end2 are where the outline leaves the circle on its two sides ((0, 0) when it
// does not). Returns the number of pixels taken.
DWORD TraceOutline(CImage& image, LONG x, LONG y, CPoint& end1, CPoint& end2, LONG r, std::vector<CPoint>& points);

// From the black pixel (x, y), paints a white line in direction (dx, dy) and in the opposite one up
// to the first white pixel or the picture's edge. firstEnd and secondEnd are where the two halves
// stopped, middle the point of the line between them; all (0, 0) when (x, y) is not black.
void CutAcross(CImage& image, LONG x, LONG y, LONG dx, LONG dy, CPoint& firstEnd, CPoint& middle, CPoint& secondEnd);
