#pragma once
// Runs built by hand for the export tests: data points whose pictures are written as the data point
// stores them. Cell pictures are 6 × 4 (12 × 8 sensor pixels at 277 nm, binning 2) with pixel (x, y)
// of data point n = n·0x1000 + y·0x100 + x; laser pictures 3 × 2 (binning 4) with 0xAB00 at (2, 1);
// detection pictures with (0, 0) and (5, 1) set.

#include "datapoint/DataPointDoc.h"
#include "run/RunDoc.h"

#include <memory>
#include <string>

inline CAcquisitionParams PictureRunParams(LONG cellBinning = 2)
{
    CAcquisitionParams p;
    p.m_Width = 12;
    p.m_Height = 8;
    p.m_CellBinning = cellBinning;
    p.m_SeparateLaserImage = 1;
    p.m_LaserBinning = 4;
    p.m_StoreCycle = 0;
    return p;
}

// Appends the next data point, elapsed seconds after the run start, and writes its pictures into
// directory in the depths given (0: that picture is not stored).
inline CDataPointDoc& AddPictureDataPoint(CRunDoc& run, const std::string& directory, LONG elapsed, BYTE cellDepth,
                                          BYTE laserDepth, BYTE coneDepth, LONG cellBinning = 2)
{
    const int n = run.m_DataPointCount + 1;
    CDataPointDoc* dp = run.m_DataPoints.Store(n, std::make_unique<CDataPointDoc>(PictureRunParams(cellBinning)));
    dp->m_Number = WORD(n);
    dp->m_Time = run.m_RunStart + CTimeSpan(elapsed);
    dp->m_Elapsed = CTimeSpan(elapsed);
    run.m_DataPointCount = WORD(n);

    CImage& cell = *dp->m_pCell;
    const UINT width = cell.Width(), height = cell.Height();
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) cell.Set16(WORD(x), WORD(y), WORD(n * 0x1000 + y * 0x100 + x));
    cell.SetStorageDepth(cellDepth ? cellDepth : 16);
    if (!cellDepth) dp->m_pCell.reset();
    if (laserDepth) {
        dp->m_pLaser->Set16(2, 1, 0xAB00);
        dp->m_pLaser->SetStorageDepth(laserDepth);
    } else {
        dp->m_pLaser.reset();
    }
    if (coneDepth) {
        dp->m_pCone = std::make_unique<CImage>(width, height, true, 16);
        dp->m_pCone->Set16(0, 0, 65535);
        dp->m_pCone->Set16(5, 1, 65535);
        dp->m_pCone->SetStorageDepth(coneDepth);
    }
    if (cellDepth || laserDepth || coneDepth) dp->SaveImages(directory);
    dp->ReleaseImages();
    return *dp;
}
