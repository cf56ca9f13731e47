/*
 * Checks the CBeamStopDlg template and its stored record, building a CBeamStop from a template,
 * deep copies of stops and paths, lookup by focus number, the nearest-handle search and handle
 * moves. Handle distances are squared nanometres held in 64 bits, and several cases sit where
 * 32-bit arithmetic would wrap.
 */
#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "beam/BeamStopDlg.h"
#include "framework/Archive.h"
#include "imaging/SmoothCurve.h"

#include <gtest/gtest.h>

namespace {

TEST(BeamStopDlg, TemplateDefaults)
{
    CBeamStopDlg dlg;
    EXPECT_EQ(dlg.m_DirectionX, 1);
    EXPECT_EQ(dlg.m_DirectionY, 0);
    EXPECT_EQ(dlg.m_Dwell, 200);
    EXPECT_EQ(dlg.m_SizeX, 1);
    EXPECT_EQ(dlg.m_Speed, 1);
    EXPECT_EQ(dlg.m_Range, 0);
    EXPECT_EQ(dlg.m_Degree, 5);
    EXPECT_EQ(dlg.UpdateAll(), 0);
}

// Ten 4-byte little-endian integers in field order, 40 bytes; -2 is FE FF FF FF. The offset is not
// among them, so a loaded template has offset 0.
TEST(BeamStopDlg, TemplateRecordIsTenIntegersInOrder)
{
    CBeamStopDlg dlg;
    dlg.m_DirectionX = 1;
    dlg.m_DirectionY = -2;
    dlg.m_Dwell = 3;
    dlg.m_PositionX = 4;
    dlg.m_PositionY = 5;
    dlg.m_SizeX = 6;
    dlg.m_SizeY = 7;
    dlg.m_Speed = 8;
    dlg.m_Range = 9;
    dlg.m_Degree = 10;
    dlg.m_OffsetX = 99;  // not stored
    CArchive ar;
    dlg.Serialize(ar);
    const std::vector<BYTE> expected = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0,
                                        6, 0, 0, 0, 7,    0,    0,    0,    8, 0, 0, 0, 9, 0, 0, 0, 10, 0, 0, 0};
    EXPECT_EQ(ar.GetBuffer(), expected);

    CArchive in(expected);
    CBeamStopDlg loaded;
    loaded.Serialize(in);
    EXPECT_EQ(loaded.m_DirectionY, -2);
    EXPECT_EQ(loaded.m_Degree, 10);
    EXPECT_EQ(loaded.m_OffsetX, 0);
}

TEST(BeamStopDlg, ShortTemplateRecordLeavesTheTemplateIntact)
{
    // 39 bytes, one short of the record: the read throws and no template field changes.
    CArchive in(std::vector<BYTE>(39, 0x11));
    CBeamStopDlg dlg;
    EXPECT_THROW(dlg.Serialize(in), CArchiveException);
    EXPECT_EQ(dlg.m_DirectionX, 1);
    EXPECT_EQ(dlg.m_Dwell, 200);
}

struct NewFocusCase {
    CPoint direction;
    LONG speed;
};

TEST(BeamStop, NewFocusSpeedFollowsItsDirection)
{
    // Speed is six times the direction's length, capped at 500000, and 1 for a zero direction: (0,
    // 1) gives 6, (100000, 0) would give 600000.
    const NewFocusCase cases[] = {
        {{0, 0}, 1},            // no direction: speed 1
        {{300, 400}, 3000},     // 6 x 500
        {{0, 1}, 6},
        {{100000, 0}, 500000},  // 600000 capped
        {{-1000000, 1000000}, 500000},
    };
    CBeamStopDlg templ;
    for (const NewFocusCase& c : cases) {
        CBeamStop stop({10, 20}, c.direction, {500, 700}, templ);
        EXPECT_EQ(stop.m_Speed, c.speed) << c.direction.x << "," << c.direction.y;
    }
}

TEST(BeamStop, NewFocusTakesTheTemplateAndItsOwnArguments)
{
    CBeamStopDlg templ;
    templ.m_DirectionX = 5;
    templ.m_Dwell = 321;
    templ.m_PositionX = 77;
    templ.m_SizeX = 900;
    templ.m_SizeY = 800;
    templ.m_Range = 4000;
    templ.m_Degree = 7;
    templ.m_OffsetX = 55;
    // The template gives dwell, range and degree; position and direction come from the arguments,
    // and the template's direction, position, size and offset are not used.
    CBeamStop stop({10, 20}, {30, -40}, {500, 700}, templ);
    EXPECT_EQ(stop.m_Position, CPoint(10, 20));
    EXPECT_EQ(stop.m_Direction, CPoint(30, -40));
    EXPECT_EQ(stop.m_InitialDirection, CPoint(30, -40));
    EXPECT_EQ(stop.m_SpotSize, CPoint(500, 700));
    EXPECT_EQ(stop.m_Dwell, 321);
    EXPECT_EQ(stop.m_Range, 4000);
    EXPECT_EQ(stop.m_Degree, 7);
    EXPECT_EQ(stop.m_Size, CPoint(1, 1));
    EXPECT_EQ(stop.m_Offset, CPoint(0, 0));
    EXPECT_EQ(stop.m_UnitSize, CPoint(1, 1));
    EXPECT_EQ(stop.m_UnitFactor, 1);
    EXPECT_EQ(stop.m_FocusNumber, 0);
    EXPECT_EQ(stop.m_pCurve, nullptr);
    EXPECT_EQ(stop.m_pMarkers, nullptr);
    EXPECT_TRUE(stop.m_Points.empty());
}

TEST(BeamStop, CopyIsDeep)
{
    CBeamStop stop;
    stop.m_Position = {1, 2};
    stop.m_Points = {{3, 4}};
    stop.m_pMarkers = std::make_unique<std::vector<CPoint>>(std::vector<CPoint>{{5, 6}});
    stop.m_pCurve = std::make_unique<CSmoothCurve>();
    stop.m_pCurve->m_Extent = 9;
    CBeamStop copy(stop);
    stop.m_pMarkers->push_back({7, 8});
    stop.m_pCurve->m_Extent = 10;
    EXPECT_EQ(copy.m_Position, CPoint(1, 2));
    EXPECT_EQ(copy.m_pMarkers->size(), 1u);
    EXPECT_EQ(copy.m_pCurve->m_Extent, 9);
}

TEST(BeamPath, CopyIsDeepAndKeepsThePathFields)
{
    CBeamPath path;
    path.AddStop(new CBeamStop);
    path.AddStop(new CBeamStop);
    path.m_Scale = 2;
    path.m_Origin = {3, 4};
    path.m_HalfSize = {5, 6};
    path.m_BeamOn = true;
    // The copy holds its own stops, so its head differs, and it keeps the last number for later
    // AddStop calls.
    CBeamPath copy(path);
    EXPECT_EQ(copy.GetCount(), 2u);
    EXPECT_NE(copy.GetHead(), path.GetHead());
    EXPECT_EQ(copy.GetLastNumber(), 2);
    EXPECT_EQ(copy.m_Scale, 2);
    EXPECT_EQ(copy.m_Origin, CPoint(3, 4));
    EXPECT_EQ(copy.m_HalfSize, CPoint(5, 6));
    EXPECT_TRUE(copy.m_BeamOn);
    EXPECT_EQ(copy.FindByNumber(2), copy.GetTail());
}

TEST(BeamPath, FindByNumberTakesTheLastMatchOrNull)
{
    CBeamPath path;
    auto* a = new CBeamStop;
    auto* b = new CBeamStop;
    path.AddStop(a);
    path.AddStop(b);
    // Renumbered after adding, so both stops carry 1 and the later one is found; none carries 2
    // any more.
    b->m_FocusNumber = 1;
    EXPECT_EQ(path.FindByNumber(1), b);
    EXPECT_EQ(path.FindByNumber(2), nullptr);
}

struct NearestCase {
    const char* name;
    CPoint point;
    int handle;
    uint64_t distance;
};

TEST(BeamStop, FindNearestHandles)
{
    CBeamStop stop;
    stop.m_Position = {0, 0};
    stop.m_Direction = {1000, 0};
    // Handle ids: 1 the position, 2 the arrow tip at position + direction, then 3, 4 and 5 for the
    // control points in order. (500, 0) is 500^2 = 250000 from both position and tip and the tip
    // is expected; of the two equal control points the first is expected.
    stop.m_Points = {{0, 5000}, {0, 5000}, {3000, 0}};
    const NearestCase cases[] = {
        {"exactly between position and arrow tip: the tip", {500, 0}, 2, 250000},
        {"position", {-10, 0}, 1, 100},
        {"arrow tip", {1100, 0}, 2, 10000},
        {"equal control points: the first", {0, 4990}, 3, 100},
        {"last control point", {3000, 10}, 5, 100},
    };
    for (const NearestCase& c : cases) {
        CPoint pos{-1, -1};
        int id = 0;
        EXPECT_EQ(stop.FindNearest(c.point, pos, id), c.distance) << c.name;
        EXPECT_EQ(id, c.handle) << c.name;
    }
}

// A squared distance of 2^32 nm^2 (65.5 um) wrapped to 0 in 32 bits and made a far handle the nearest.
TEST(BeamStop, FarHandleDoesNotWrapToNear)
{
    CBeamStop stop;
    stop.m_Position = {65536, 0};   // 2^32 away from the origin
    stop.m_Direction = {-1, 0};     // 65535: 4294836225 away
    CPoint pos;
    int id = 0;
    // 65535^2 = 4294836225 is below 2^32, so the tip (id 2) is nearer than the position at exactly
    // 2^32.
    EXPECT_EQ(stop.FindNearest({0, 0}, pos, id), 4294836225u);
    EXPECT_EQ(id, 2);

    // Points 4 x 10^9 apart on each axis: kNoHandleDistance is expected rather than a distance.
    stop.m_Position = {2000000000, 2000000000};
    stop.m_Direction = {0, 0};
    EXPECT_EQ(stop.FindNearest({-2000000000, -2000000000}, pos, id), CDataPointObject::kNoHandleDistance);
}

TEST(DataPointObjectList, FindNearestAcrossFoci)
{
    CBeamPath path;
    auto* far = new CBeamStop;
    far->m_Position = {65536, 0};  // would wrap to distance 0
    auto* a = new CBeamStop;
    a->m_Position = {0, 60000};
    auto* b = new CBeamStop;
    b->m_Position = {0, -60000};  // same distance as a
    path.AddStop(far);
    path.AddStop(a);
    path.AddStop(b);
    CPoint pos;
    uint64_t distance = 0;
    int id = 0;
    // a and b are both 60000^2 = 3600000000 away, more than 2^31; the first added, a, is returned
    // with its position.
    EXPECT_EQ(path.FindNearest({0, 0}, pos, distance, id), a);
    EXPECT_EQ(distance, 3600000000u);
    EXPECT_EQ(pos, CPoint(0, 60000));
}

TEST(BeamStop, MoveHandle)
{
    CBeamStop stop;
    stop.m_Position = {100, 100};
    stop.m_Direction = {600, 0};
    stop.m_InitialDirection = {1, 1};
    stop.m_Speed = 3600;
    stop.m_pCurve = std::make_unique<CSmoothCurve>();
    stop.m_pMarkers = std::make_unique<std::vector<CPoint>>();
    const CRect bounds(0, 0, 1000, 1000);

    // Outside the bounds: nothing at all changes.
    stop.MoveHandle({900, 0}, bounds, 1);
    EXPECT_EQ(stop.m_Position, CPoint(100, 100));
    EXPECT_NE(stop.m_pCurve, nullptr);
    EXPECT_EQ(stop.m_InitialDirection, CPoint(1, 1));

    // Moving handle 1 moves the position, drops curve and markers, makes the current direction the
    // initial one and recomputes m_Rect from position (150, 50) and tip (750, 50), each side
    // widened by 1000.
    stop.MoveHandle({50, -50}, bounds, 1);
    EXPECT_EQ(stop.m_Position, CPoint(150, 50));
    EXPECT_EQ(stop.m_pCurve, nullptr);
    EXPECT_EQ(stop.m_pMarkers, nullptr);
    EXPECT_EQ(stop.m_InitialDirection, CPoint(600, 0));
    EXPECT_EQ(stop.m_Rect, CRect(-850, -950, 1750, 1050));

    // Handle 2 moves the tip: (600, 0) + (-300, 400) = (300, 400), length 500, so speed 3000 and a
    // new initial direction.
    stop.MoveHandle({-300, 400}, bounds, 2);
    EXPECT_EQ(stop.m_Direction, CPoint(300, 400));
    EXPECT_EQ(stop.m_Speed, 3000);
    EXPECT_EQ(stop.m_InitialDirection, CPoint(300, 400));

    stop.MoveHandle({-300, -400}, bounds, 2);
    EXPECT_EQ(stop.m_Speed, 1);
}

}  // namespace
