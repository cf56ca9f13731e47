/*
 * Checks the byte layout that Serialize gives beam paths, beam stops and smooth curves, by
 * comparing stored bytes with records built by hand through RecordBytes and by reading those
 * records back. Each Make helper sets the field values that its matching Bytes helper writes item
 * by item in stored order, so the two must change together. A path record is a word element count,
 * then the elements, each led by a class tag (a new-class tag with schema and name the first time,
 * a short class reference after), then the last focus number, origin, half size, scale and a
 * beam-on byte. The remaining tests feed shortened or crafted records and expect CArchiveException
 * with a given cause.
 */
#include "support/RecordBytes.h"

#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "beam/DataPointObject.h"
#include "framework/Archive.h"
#include "imaging/SmoothCurve.h"

#include <gtest/gtest.h>

namespace {

// A CArchive built with no buffer is written to, so Serialize stores the object and GetBuffer
// returns the bytes it wrote.
std::vector<BYTE> Store(CObject& object)
{
    CArchive ar;
    object.Serialize(ar);
    return ar.GetBuffer();
}

// Focus 1: a point focus with two control points, no markers, no curve.
CBeamStop* MakePointFocus()
{
    auto* stop = new CBeamStop;
    stop->m_Direction = {100, -200};
    stop->m_InitialDirection = {-3, 4};
    stop->m_Offset = {5, -6};
    stop->m_Dwell = 200;
    stop->m_Position = {123456, 654321};
    stop->m_Size = {1, 2};
    stop->m_Speed = 1341;
    stop->m_SpotSize = {500, 600};
    stop->m_AuxInt = -7;
    stop->m_AuxA = 1.5;
    stop->m_AuxB = -2.25;
    stop->m_Range = 0;
    stop->m_Aux = {8, 9};
    stop->m_StepStart = {10, 11};
    stop->m_StepEnd = {12, 13};
    stop->m_Points = {{1000, 2000}, {3000, -4000}};
    stop->m_UnitSize = {277, 278};
    stop->m_UnitFactor = 2;
    stop->m_Degree = 5;
    stop->m_Outline = {CPoint{1, 2}, CPoint{3, 4}, CPoint{5, 6}, CPoint{7, 8}};
    return stop;
}

// Stored order: direction, initial direction, offset, dwell, position, size, speed, spot size, the
// focus number as a word, the aux integer, the two doubles, range, aux, step start, step end; then
// the control point count and points, one byte each for markers and curve ('N' means absent), unit
// size, unit factor, degree as a word and the four outline points. The number is a parameter
// because the path assigns it, 1 and 3 in the three-focus record.
RecordBytes PointFocusBytes(WORD number)
{
    RecordBytes b;
    b.Point(100, -200).Point(-3, 4).Point(5, -6).Long(200).Point(123456, 654321).Point(1, 2).Long(1341);
    b.Point(500, 600).Word(number).Long(-7).Double(1.5).Double(-2.25).Long(0).Point(8, 9).Point(10, 11).Point(12, 13);
    b.Long(2).Point(1000, 2000).Point(3000, -4000);
    b.Byte('N').Byte('N');
    b.Point(277, 278).Long(2).Word(5);
    b.Point(1, 2).Point(3, 4).Point(5, 6).Point(7, 8);
    return b;
}

// Focus 2: a scanning focus with markers and a curve of degree 1.
CBeamStop* MakeScanningFocus()
{
    auto* stop = new CBeamStop;
    stop->m_Direction = {0, 600};
    stop->m_InitialDirection = {0, 1000};
    stop->m_Dwell = 50;
    stop->m_Position = {7, 8};
    stop->m_Size = {0, 0};
    stop->m_Speed = 3600;
    stop->m_Range = 4000;
    stop->m_pMarkers = std::make_unique<std::vector<CPoint>>(std::vector<CPoint>{{1, 1}, {2, 3}});
    stop->m_pCurve = std::make_unique<CSmoothCurve>();
    stop->m_pCurve->m_Extent = 12.5;
    stop->m_pCurve->m_Degree = 1;
    stop->m_pCurve->m_Coefficients = {1, 2, 3, 4};
    stop->m_Degree = 1;
    return stop;
}

// Fields MakeScanningFocus leaves unset appear as zeros, with unit size (1, 1) and unit factor 1
// as a default stop writes them. A 'Y' markers byte is followed by a count and the points; a 'Y'
// curve byte by the extent, the degree as a word and 2 x (degree + 1) coefficients, four here for
// degree 1.
RecordBytes ScanningFocusBytes(WORD number)
{
    RecordBytes b;
    b.Point(0, 600).Point(0, 1000).Point(0, 0).Long(50).Point(7, 8).Point(0, 0).Long(3600);
    b.Point(0, 0).Word(number).Long(0).Double(0).Double(0).Long(4000).Point(0, 0).Point(0, 0).Point(0, 0);
    b.Long(0);
    b.Byte('Y').Long(2).Point(1, 1).Point(2, 3);
    b.Byte('Y').Double(12.5).Word(1).Double(1).Double(2).Double(3).Double(4);
    b.Point(1, 1).Long(1).Word(1);
    b.Point(0, 0).Point(0, 0).Point(0, 0).Point(0, 0);
    return b;
}

// AddStop takes ownership of each stop and numbers them 1, 2 and 3 in the order added; the point
// focus is built twice as separate objects.
CBeamPath MakeThreeFocusPath()
{
    CBeamPath path;
    path.AddStop(MakePointFocus());
    path.AddStop(MakeScanningFocus());
    path.AddStop(MakePointFocus());
    path.m_Origin = {-10, 20};
    path.m_HalfSize = {300000, 200000};
    path.m_Scale = 2;
    path.m_BeamOn = true;
    return path;
}

RecordBytes ThreeFocusPathBytes()
{
    RecordBytes b;
    b.Word(3);
    b.Word(0xFFFF).Word(1).Word(9).Text("CBeamStop").Append(PointFocusBytes(1));
    b.Word(0x8001).Append(ScanningFocusBytes(2));  // class index 1, objects take 2, 3, 4
    // 0xFFFF marked a new class with schema 1, name length 9 and the name, giving the class index
    // 1; 0x8001 is 0x8000 | 1, a short reference to it, so the name is written once only.
    b.Word(0x8001).Append(PointFocusBytes(3));
    // Trailer: last focus number 3, origin, half size, scale as a long and 'Y' for beam on.
    b.Word(3).Point(-10, 20).Point(300000, 200000).Long(2).Byte('Y');
    return b;
}

TEST(BeamPathRecord, ThreeFociTaggedFirstThenShortClassReferences)
{
    CBeamPath path = MakeThreeFocusPath();
    EXPECT_EQ(Store(path), ThreeFocusPathBytes().Get());
}

TEST(BeamPathRecord, ReadsTheHandWrittenRecord)
{
    CArchive ar(ThreeFocusPathBytes().Get());
    CBeamPath path;
    path.Serialize(ar);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    ASSERT_EQ(path.GetCount(), 3u);
    EXPECT_EQ(path.GetLastNumber(), 3);
    EXPECT_EQ(path.m_Origin, CPoint(-10, 20));
    EXPECT_EQ(path.m_HalfSize, CPoint(300000, 200000));
    EXPECT_EQ(path.m_Scale, 2);
    EXPECT_TRUE(path.m_BeamOn);

    const CBeamStop* first = path.FindByNumber(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Position, CPoint(123456, 654321));
    EXPECT_EQ(first->m_InitialDirection, CPoint(-3, 4));
    EXPECT_EQ(first->m_AuxB, -2.25);
    EXPECT_EQ(first->m_Points, (std::vector<CPoint>{{1000, 2000}, {3000, -4000}}));
    EXPECT_EQ(first->m_pMarkers, nullptr);
    EXPECT_EQ(first->m_pCurve, nullptr);
    EXPECT_EQ(first->m_Outline[3], CPoint(7, 8));
    // The rectangle is not stored: it is recomputed from position, arrow tip and control points.
    EXPECT_EQ(first->m_Rect, CRect(0, -5000, 124556, 655321));

    const CBeamStop* second = path.FindByNumber(2);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->m_pMarkers, nullptr);
    EXPECT_EQ(*second->m_pMarkers, (std::vector<CPoint>{{1, 1}, {2, 3}}));
    ASSERT_NE(second->m_pCurve, nullptr);
    EXPECT_EQ(second->m_pCurve->m_Extent, 12.5);
    EXPECT_EQ(second->m_pCurve->m_Coefficients, (std::vector<double>{1, 2, 3, 4}));
}

TEST(BeamPathRecord, BeamOnMarkerOtherThanYReadsFalse)
{
    // Element count 0, last number 0, zero origin and half size, scale 1, then a lowercase 'y';
    // m_BeamOn starts true, so the read must clear it.
    RecordBytes b;
    b.Word(0).Word(0).Point(0, 0).Point(0, 0).Long(1).Byte('y');
    CArchive ar(b.Get());
    CBeamPath path;
    path.m_BeamOn = true;
    path.Serialize(ar);
    EXPECT_FALSE(path.m_BeamOn);
}

TEST(BeamPathRecord, ReloadedPathKeepsItsLastNumber)
{
    // Two stops get numbers 1 and 2; after storing and reloading the last number is still 2, so
    // the next AddStop gives 3 and appends at the tail.
    CBeamPath path;
    path.AddStop(new CBeamStop);
    path.AddStop(new CBeamStop);
    CArchive ar(Store(path));
    CBeamPath loaded;
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.GetLastNumber(), 2);
    auto* third = new CBeamStop;
    loaded.AddStop(third);
    EXPECT_EQ(third->m_FocusNumber, 3);
    EXPECT_EQ(loaded.GetTail(), third);
}

TEST(BeamStopRecord, WithoutCurveAndMarkersHasNAndNAtItems18And19)
{
    std::unique_ptr<CBeamStop> stop(MakePointFocus());
    stop->m_FocusNumber = 4;
    const std::vector<BYTE> bytes = Store(*stop);
    EXPECT_EQ(bytes, PointFocusBytes(4).Get());
    // Items 1 to 17 take 126 bytes with two control points; the markers and curve bytes follow.
    ASSERT_GT(bytes.size(), 127u);
    EXPECT_EQ(bytes[126], 'N');
    EXPECT_EQ(bytes[127], 'N');
}

TEST(BeamStopRecord, MarkerYReplacesHeldMarkersAndNKeepsThem)
{
    CBeamStop stop;
    stop.m_pMarkers = std::make_unique<std::vector<CPoint>>(std::vector<CPoint>{{9, 9}});
    {
        CArchive ar(ScanningFocusBytes(2).Get());
        stop.Serialize(ar);
    }
    EXPECT_EQ(*stop.m_pMarkers, (std::vector<CPoint>{{1, 1}, {2, 3}}));
    {
        // The point record has 'N' for markers, which leaves the two markers just read in place
        // rather than clearing them.
        CArchive ar(PointFocusBytes(1).Get());
        stop.Serialize(ar);
    }
    ASSERT_NE(stop.m_pMarkers, nullptr);
    EXPECT_EQ(stop.m_pMarkers->size(), 2u);
}

TEST(SmoothCurveRecord, DegreeTwoTakes58Bytes)
{
    CSmoothCurve curve;
    curve.m_Extent = 3.0;
    curve.m_Degree = 2;
    curve.m_Coefficients = {1, 2, 3, 4, 5, 6};
    // Extent, degree word and 2 x (2 + 1) = 6 coefficients: 8 + 2 + 48 = 58 bytes.
    RecordBytes expected;
    expected.Double(3.0).Word(2).Double(1).Double(2).Double(3).Double(4).Double(5).Double(6);
    ASSERT_EQ(expected.Size(), 58u);
    EXPECT_EQ(Store(curve), expected.Get());

    CArchive ar(expected.Get());
    CSmoothCurve loaded;
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.m_Degree, 2);
    EXPECT_EQ(loaded.m_Extent, 3.0);
    EXPECT_EQ(loaded.m_Coefficients, curve.m_Coefficients);
}

TEST(SmoothCurveRecord, EmptyCurveWritesTwoZeroCoefficients)
{
    CSmoothCurve curve;
    // A default curve has extent 1.0 and degree 0 and still writes 2 x (0 + 1) = 2 coefficients,
    // both zero.
    RecordBytes expected;
    expected.Double(1.0).Word(0).Double(0).Double(0);
    EXPECT_EQ(Store(curve), expected.Get());
}

// Every shortened record and every record with a count it cannot hold fails with an archive error.
TEST(BeamPathRecord, TruncatedRecordsFailWithAnArchiveError)
{
    const std::vector<BYTE> whole = ThreeFocusPathBytes().Get();
    for (size_t length = 0; length < whole.size(); ++length) {
        CArchive ar(std::vector<BYTE>(whole.begin(), whole.begin() + length));
        CBeamPath path;
        EXPECT_THROW(path.Serialize(ar), CArchiveException) << "length " << length;
    }
}

struct CraftedCase {
    const char* name;
    RecordBytes bytes;
    CArchiveException::Cause cause;
};

TEST(BeamPathRecord, CraftedRecordsFailWithAnArchiveError)
{
    // One element tagged as a new CBeamStop class; prefix adds zero-valued items 1 to 16 with
    // focus number 1, so each case only appends what differs.
    RecordBytes header;
    header.Word(1).Word(0xFFFF).Word(1).Word(9).Text("CBeamStop");
    RecordBytes prefix = header;  // items 1..16 of one focus
    prefix.Point(0, 0).Point(0, 0).Point(0, 0).Long(0).Point(0, 0).Point(0, 0).Long(0).Point(0, 0).Word(1).Long(0);
    prefix.Double(0).Double(0).Long(0).Point(0, 0).Point(0, 0).Point(0, 0);

    std::vector<CraftedCase> cases;
    cases.push_back({"huge control point count", RecordBytes(prefix).Long(0x7FFFFFFF), CArchiveException::badCount});
    cases.push_back({"huge marker count", RecordBytes(prefix).Long(0).Byte('Y').Long(0x20000000),
                     CArchiveException::badCount});
    cases.push_back({"curve degree beyond the bytes left",
                     RecordBytes(prefix).Long(0).Byte('N').Byte('Y').Double(1).Word(0xFFFF).Double(0),
                     CArchiveException::badCount});
    cases.push_back({"element of the base class",
                     RecordBytes().Word(1).Word(0xFFFF).Word(1).Word(16).Text("CDataPointObject").Point(0, 0).Point(0, 0),
                     CArchiveException::badClass});
    cases.push_back({"unknown class", RecordBytes().Word(1).Word(0xFFFF).Word(1).Word(9).Text("CBeamStep"),
                     CArchiveException::badClass});
    cases.push_back({"schema 2", RecordBytes().Word(1).Word(0xFFFF).Word(2).Word(9).Text("CBeamStop"),
                     CArchiveException::badSchema});
    cases.push_back({"null element", RecordBytes().Word(1).Word(0), CArchiveException::badIndex});
    // A word count of 0xFFFF is followed by a 32-bit count, here 0x10000000 elements with no bytes
    // behind them.
    cases.push_back({"element count beyond the bytes left", RecordBytes().Word(0xFFFF).Long(0x10000000),
                     CArchiveException::badCount});

    for (const CraftedCase& c : cases) {
        CArchive ar(c.bytes.Get());
        CBeamPath path;
        try {
            path.Serialize(ar);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.name << ": " << e.what();
        }
    }
}

TEST(BeamPathRecord, SecondElementReferringToTheFirstIsRefused)
{
    // Count 2, the first focus as a new class (class index 1, object index 2), then a tag of 2
    // pointing back at that focus.
    RecordBytes b;
    b.Word(2).Word(0xFFFF).Word(1).Word(9).Text("CBeamStop").Append(PointFocusBytes(1));
    b.Word(2);  // back-reference to object index 2: the first focus again
    CArchive ar(b.Get());
    CBeamPath path;
    EXPECT_THROW(path.Serialize(ar), CArchiveException);
    EXPECT_EQ(path.GetCount(), 1u);  // the list still owns (and deletes) what it read
}

}  // namespace
