#pragma once
// Data point records written by hand from the .ndp layout, and the data points they describe.

#include "support/RecordBytes.h"

#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "datapoint/AcquisitionParams.h"
#include "datapoint/DataPointDoc.h"
#include "imaging/SmoothCurve.h"

// The acquisition parameter record: 22 items, all four bytes but the nm/pixel pair.
inline RecordBytes ParamsBytes(const CAcquisitionParams& p)
{
    RecordBytes b;
    b.Long(p.m_Laser8Bit).Long(p.m_Cell8Bit).Point(p.m_NmPerPixel.cx, p.m_NmPerPixel.cy).Long(p.m_CellExposure);
    b.Long(p.m_LaserOff).Long(p.m_CellBinning).Long(p.m_CycleTime).Long(p.m_Height).Long(p.m_LaserBinning);
    b.Long(p.m_LaserExposure).Long(p.m_SeparateLaserImage).Long(p.m_Width).Long(p.m_XOrigin).Long(p.m_YOrigin);
    b.Long(p.m_StoreCycle).Long(p.m_CellPixelShift).Long(p.m_LaserPixelShift).Long(p.m_CellOptimizeContrast);
    b.Long(p.m_LaserOptimizeContrast).Long(p.m_CellContrast).Long(p.m_LaserContrast).Long(p.m_ShutterDelay);
    return b;
}

// A focus at position; with markers and a straight curve of degree 1 when scanning.
inline CBeamStop* MakeFocus(CPoint position, bool scanning)
{
    auto* stop = new CBeamStop;
    stop->m_Position = position;
    stop->m_Dwell = 100;
    stop->m_AuxInt = 2500;
    stop->m_AuxA = 1250000;
    stop->m_AuxB = 3000000;
    stop->m_Aux = {4000, -5000};
    if (scanning) {
        stop->m_Range = 3000;
        stop->m_pMarkers = std::make_unique<std::vector<CPoint>>(std::vector<CPoint>{{5, 6}});
        stop->m_pCurve = std::make_unique<CSmoothCurve>();
        stop->m_pCurve->m_Extent = 2.5;
        stop->m_pCurve->m_Degree = 1;
        stop->m_pCurve->m_Coefficients = {1, 0, 0, 2};
    }
    return stop;
}

inline RecordBytes FocusBytes(CPoint position, WORD number, bool scanning)
{
    RecordBytes b;
    b.Point(0, 0).Point(0, 0).Point(0, 0).Long(100).Point(position.x, position.y).Point(0, 0).Long(0).Point(0, 0);
    b.Word(number).Long(2500).Double(1250000).Double(3000000).Long(scanning ? 3000 : 0).Point(4000, -5000);
    b.Point(0, 0).Point(0, 0).Long(0);
    if (scanning) b.Byte('Y').Long(1).Point(5, 6).Byte('Y').Double(2.5).Word(1).Double(1).Double(0).Double(0).Double(2);
    else b.Byte('N').Byte('N');
    b.Point(1, 1).Long(1).Word(5);
    b.Point(0, 0).Point(0, 0).Point(0, 0).Point(0, 0);
    return b;
}

// Three foci; the second scans along a curve and has markers.
inline std::unique_ptr<CBeamPath> MakeThreeFocusPath()
{
    auto path = std::make_unique<CBeamPath>();
    path->AddStop(MakeFocus({10000, 20000}, false));
    path->AddStop(MakeFocus({30000, 40000}, true));
    path->AddStop(MakeFocus({-1000, 0}, false));
    path->m_BeamOn = true;
    return path;
}

// The path record inside an archive whose first class is CBeamStop.
inline RecordBytes ThreeFocusPathBytes()
{
    RecordBytes b;
    b.Word(3).Word(0xFFFF).Word(1).Word(9).Text("CBeamStop").Append(FocusBytes({10000, 20000}, 1, false));
    b.Word(0x8001).Append(FocusBytes({30000, 40000}, 2, true));
    b.Word(0x8001).Append(FocusBytes({-1000, 0}, 3, false));
    b.Word(3).Point(0, 0).Point(0, 0).Long(1).Byte('Y');
    return b;
}
