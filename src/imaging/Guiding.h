#pragma once
// The guiding object: the guiding method, the feedback guiding and detection parameters, the two
// data extraction switches, and the per-picture guiding step that moves the laser foci.

#include "framework/Geometry.h"
#include "framework/Object.h"
#include "framework/Time.h"

#include <vector>

class CArchive;

class CGuiding : public CObject {
    DECLARE_DYNAMIC(CGuiding)
public:
    enum Method { kNoGuiding = 0, kConstantVelocity = 1, kFeedbackGuiding = 2 };

    CGuiding();

    // The guiding parameter record of the parameter file (19 items).
    void Serialize(CArchive& ar) override;

    // A change to active notes the time as the last step time.
    void SetActive(bool active);
    bool IsActive() const { return m_Active; }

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
    bool m_Active = false;
    CTime m_LastStepTime;
};
