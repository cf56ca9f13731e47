#pragma once
// The guiding object: the guiding method, the feedback guiding and detection parameters, the two
// data extraction switches, and the per-picture guiding step that moves the laser foci.

#include "framework/Geometry.h"
#include "framework/Object.h"
#include "framework/Time.h"

#include <memory>
#include <vector>

class CArchive;
class CImage;

class CGuiding : public CObject {
    DECLARE_DYNAMIC(CGuiding)
public:
    enum Method { kNoGuiding = 0, kConstantVelocity = 1, kFeedbackGuiding = 2 };

    CGuiding();

    // The guiding parameter record of the parameter file (19 items).
    void Serialize(CArchive& ar) override;

    // The "Guiding dialog": the method and the detection and feedback numbers, taken over on OK only.
    void EditParameters();
    // The "Data extraction parameters" dialog: the cell area and axon area switches, taken over on OK only.
    void EditDataExtraction();

    // A change to active notes the time as the last step time.
    void SetActive(bool active);
    bool IsActive() const { return m_Active; }
    CTime GetLastStepTime() const { return m_LastStepTime; }

    // Detection pipeline: steps 1 to "stop after step" (at least 1) on one 16-bit picture. The result
    // is the 16-bit edge image when stopping after step 1, else an 8-bit black and white picture.
    // Edge and fill gap bounds given the wrong way round are swapped here and stay swapped.
    std::unique_ptr<CImage> DetectInPicture(const CImage& source);
    // The detection picture of a cell picture; null when stop after step is 0 or less. With a
    // positive examined surrounding and centres (pixels) given, only the squares around them are
    // detected, the rest stays black; otherwise the whole picture.
    std::unique_ptr<CImage> DetectionImage(const CImage& cell, const std::vector<CPoint>* centres);
    // Only the rectangle [left, right) × [top, bottom) is detected (clipped to the picture); the rest
    // is white.
    std::unique_ptr<CImage> DetectionImageInRect(const CImage& cell, const CRect& rect);

    // Working state of the guide line of the focus being moved.
    double m_PathLength = 0;            // in the focus's units
    double m_Distance = 0;              // along the guide line, pixels
    std::vector<CPoint> m_PathPoints;   // the focus's sampled drawn path, in its units
    bool m_FollowsPath = false;
    double m_StartX = 0, m_StartY = 0;  // straight guide line: start, pixels
    double m_DirectionX = 0, m_DirectionY = 0;
    LONG m_PictureHeight = 0, m_PictureWidth = 0;

    // Data extraction.
    bool m_AxonArea = true;
    bool m_CellArea = true;

    // Detection and feedback parameters.
    LONG m_FloodFillOutsideSize = 10000;  // step 8, pixels
    LONG m_MedianSize = 3;                // step 2 box radius
    LONG m_BeamAdvance = 0;               // nm
    LONG m_MaxStepSize = 1000;            // nm per picture
    LONG m_CropBordersSize = 10;          // step 3
    LONG m_EdgeFilterStop = 4;            // step 1 largest kernel
    LONG m_EdgeFilterStart = 4;           // step 1 smallest kernel
    LONG m_EraseSmallerThan5 = 0;
    LONG m_EraseSmallerThan7 = 10000;
    LONG m_FillGapsFrom4 = 0;
    LONG m_FillGapsFrom6 = 2;
    LONG m_FillGapsTo4 = 0;
    LONG m_FillGapsTo6 = 2;
    LONG m_MedianLevel = 100;             // percent of the edge image mean
    LONG m_StopAfterStep = 8;
    LONG m_ExaminedSurrounding = 0;       // half side around the foci; 0 = whole picture
    LONG m_Method = kFeedbackGuiding;

private:
    // Step 1: the accumulated edge image of the kernel sizes from start to stop.
    std::unique_ptr<CImage> EdgeImage(const CImage& source);
    // Steps 4 and 6: fill gaps from `from` down to `to`.
    static void FillGapsFromTo(CImage& image, LONG& from, LONG& to);
    // A new detection picture of the cell picture's size: depth 8 from step 2 on, else 16.
    std::unique_ptr<CImage> NewDetectionImage(const CImage& cell) const;
    // Marks a detection picture as binary and extends its borders, as the last steps ask.
    void FinishDetectionImage(CImage& detection) const;

    bool m_Active = false;
    CTime m_LastStepTime;
};
