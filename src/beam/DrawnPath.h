#pragma once
// Geometry of a drawn path: the cubic spline laid through a focus's control points, sampled into a
// dense point list, and the queries along such a list (length, index and point at a distance,
// direction). Lengths along a list may be scaled by the length of one unit.

#include "framework/Geometry.h"

#include <vector>

// The spline through the control points (two or more; same coordinates in and out), segment after
// segment, each segment N + 1 points with N = a quarter of its longer chord component, at least 1.
std::vector<CPoint> SplinePoints(const std::vector<CPoint>& controlPoints);

// Length of the list from point 0 to point upTo (negative or beyond the end: the whole list), times
// unitLength.
double PathLength(const std::vector<CPoint>& points, int upTo, double unitLength);

// Index of the point where a walk along the list first reaches distance (segment lengths times
// unitLength), and how far it went beyond it; the last point when the list is shorter (remainder
// negative). random: a coin flip of the standard generator may step back one point.
// An empty list gives -1.
int IndexAtDistance(const std::vector<CPoint>& points, double distance, double& remainder, double unitLength,
                    bool random);

// The point at distance along the list (unscaled), between the two list points around it; index
// is the list point reached. An empty list gives (0, 0) and index -1.
CPoint PointAtDistance(const std::vector<CPoint>& points, double distance, int& index);

// The direction of the list at distance: from the point reached to the next one that differs (or
// from the last earlier one that differs to it); (0, 0) when all points coincide.
CPoint DirectionAtDistance(const std::vector<CPoint>& points, double distance, double unitLength);

// Queries by distance along one sampled list that start from where the previous one ended: the
// distances of the list points are summed once, in the order IndexAtDistance sums them, so every
// answer is the same to the bit, while a series of nearby queries costs only the points between them.
// The list must outlive the walk and stay unchanged.
class CPathWalk {
public:
    CPathWalk() = default;
    CPathWalk(const std::vector<CPoint>& points, double unitLength);

    // IndexAtDistance without the random step.
    int IndexAtDistance(double distance, double& remainder) const;
    // PointAtDistance, with distances scaled by the walk's unit length.
    CPoint PointAtDistance(double distance, int& index) const;
    // The same point before it is truncated to whole units.
    void ExactPointAtDistance(double distance, double& x, double& y) const;
    // The distance along the list of the place nearest to (x, y, in units) on the segments on either
    // side of the nearest list point: a place between two list points keeps its own distance.
    double DistanceOf(double x, double y) const;

private:
    const std::vector<CPoint>* m_pPoints = nullptr;
    double m_UnitLength = 1;
    std::vector<double> m_Walked;  // distance reached at each point
    mutable int m_Index = 0;       // where the last query ended
};
