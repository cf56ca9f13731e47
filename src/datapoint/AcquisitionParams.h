#pragma once
// Everything that decides how a picture pair is taken. The acquisition keeps the current set;
// every data point keeps a copy of the set its pictures were taken with.

#include "framework/Geometry.h"
#include "framework/Object.h"
#include "framework/String.h"

class CArchive;

class CAcquisitionParams : public CObject {
    DECLARE_DYNAMIC(CAcquisitionParams)
public:
    CAcquisitionParams() = default;
    CAcquisitionParams(const CAcquisitionParams&) = default;
    CAcquisitionParams& operator=(const CAcquisitionParams&) = default;

    // The 22-item record; "Light on by default" is not part of it.
    void Serialize(CArchive& ar) override;

    // Picture sizes derived from the camera window and binnings (integer division);
    // a binning of 0 or less read from a file counts as 1.
    CSize CellImageSize() const;
    CSize LaserImageSize() const;
    // The binnings as pictures are sized and scaled with them: 0 or less counts as 1.
    LONG UsableCellBinning() const { return UsableBinning(m_CellBinning); }
    LONG UsableLaserBinning() const { return UsableBinning(m_LaserBinning); }
    static LONG UsableBinning(LONG binning) { return binning > 0 ? binning : 1; }
    // Why the camera window's pictures cannot be taken (a picture larger than any camera delivers);
    // empty when they can.
    CString PictureSizeProblem() const;

    // Fits the camera window to a sensor of columns x rows (a window beyond it becomes the whole
    // sensor) and rounds origin and size to multiples of both binnings, in at most 10 rounds.
    // False when the rounds end without a compatible window (or would empty it); the window is then
    // kept as the sensor fit left it.
    bool FitWindowToSensor(LONG columns, LONG rows);

    LONG m_CellExposure = 100;        // ms
    BOOL m_LaserOff = 1;              // beam off while the cell picture is taken
    LONG m_CellBinning = 1;
    LONG m_CycleTime = 5;             // s
    LONG m_Height = 1060;             // sensor pixels
    LONG m_LaserBinning = 2;
    LONG m_LaserExposure = 10;        // ms, when the beam control gives none
    BOOL m_SeparateLaserImage = 1;
    LONG m_Width = 1590;              // sensor pixels
    LONG m_XOrigin = 1000;
    LONG m_YOrigin = 300;
    DWORD m_StoreCycle = 0;           // pictures written for every (m_StoreCycle + 1)-th data point
    BOOL m_Cell8Bit = 0;
    BOOL m_Laser8Bit = 1;
    LONG m_CellPixelShift = 1;
    LONG m_LaserPixelShift = 1;
    BOOL m_LightOnByDefault = 0;      // not stored: off after every start
    CSize m_NmPerPixel{277, 277};     // "X [nm/pix]", "Y [nm/pix]" of one unbinned sensor pixel
    LONG m_ShutterDelay = 500;        // ms
    LONG m_CellContrast = 1000;
    LONG m_LaserContrast = 10;
    BOOL m_CellOptimizeContrast = 0;
    BOOL m_LaserOptimizeContrast = 0;
};
