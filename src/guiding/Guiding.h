#pragma once
// The guiding object: the guiding method, the feedback guiding and detection parameters, the two
// data extraction switches, and the per-picture guiding step that moves the laser foci.

#include "beam/DrawnPath.h"
#include "datapoint/SystemServices.h"
#include "framework/Geometry.h"
#include "framework/Object.h"
#include "framework/Time.h"

#include <memory>
#include <vector>

class CArchive;
class CBeamGuiding;
class CBeamStop;
class CDataPointDoc;
class CDataPointRun;
class CImage;

class CGuiding : public CObject, public CDataPointDetector {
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

    // The step after each picture: moves the foci of the beam guiding object's laser path by the
    // method, hands the moved path to the beam guiding object and gives the data point a copy.
    // elapsed: whole seconds between the starts of the last two acquisition cycles. Nothing moves
    // without a beam guiding object holding a laser path.
    void GuidingStep(CDataPointDoc& dataPoint, CBeamGuiding* beamGuiding, LONG elapsed);
    // What the last guiding step did to each focus ("Guiding: focus 1 moved 0.8 µm", or why it
    // stayed), for the user watching the recording; empty when no method moved a focus.
    const CString& GetLastOutcome() const { return m_LastOutcome; }
    // Feedback guiding of one focus on the data point's detection picture: keeps the focus one beam
    // advance ahead of the detected growth front and measures the grown distance, the tip outline and
    // the areas. Nothing happens without a detection picture. Returns why the focus could not follow
    // the growth front (empty when it could).
    CString FeedbackStep(CDataPointDoc& dataPoint, CBeamStop& focus, LONG elapsed);

    // Guide line of a focus: its drawn path (more than one control point) or the straight line
    // through its position in its direction, from where the focus is, or, with back off, one beam
    // advance behind it.
    void InitGuide(const CDataPointDoc& dataPoint, const CBeamStop& focus, bool backOff);
    // The point (pixels) at distance along the guide line; false when there is none or it does not lie
    // inside the picture (not on its first or last row or column).
    bool PositionAt(double distance, CPoint& point) const;

    // The data point's detection picture (its cone picture): over the whole cell picture, or around
    // the foci of the beam guiding object's laser path; only the rectangle with the second form.
    // Nothing happens without a 16-bit cell picture, or when stop after step is 0 or less.
    void CalcDetectionImage(CDataPointDoc& dataPoint, const CBeamGuiding* beamGuiding);
    void CalcDetectionImageInRect(CDataPointDoc& dataPoint, LONG left, LONG top, LONG right, LONG bottom);
    // "Calc Detection Image" of a stored data point: a 16-bit cell picture is made sure of (an 8-bit
    // one in memory is read again), the detection picture computed in the data point's detection
    // region or over the whole picture and its files written. False when there is no cell picture.
    bool DetectDataPoint(CDataPointDoc& dataPoint) override;

    // "Calc all detection images": DetectDataPoint for every data point of the run, one per idle pass
    // so that the program stays responsive, with the progress in the status bar. When some data
    // points already have a stored detection picture, the user is asked once whether to compute
    // those again (Yes), keep them (No) or do nothing (Cancel). Given again for the run being
    // worked on, it cancels.
    void CalcAllDetectionImages(CDataPointRun& run) override;
    bool IsDetecting(const CDataPointRun& run) const override;
    // Works on the run being detected: one data point. True while more remain.
    bool OnIdle();
    // Every data point of the run at once (the headless tool); with overwrite also those that have a
    // stored detection picture, otherwise they are counted in skipped. The number of detection
    // pictures written.
    int DetectAllDataPoints(CDataPointRun& run, bool overwrite, int& skipped);
    // The data points of the run that have a stored detection picture.
    static int CountStoredDetections(CDataPointRun& run);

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
    CPathWalk m_PathWalk;               // along m_PathPoints, unscaled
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
    // The data point's cell picture when it is a 16-bit one, else null.
    static const CImage* SixteenBitCell(CDataPointDoc& dataPoint);
    // The point at distance along the guide line, inside the picture or not; false when the guide
    // line has none there (beyond the ends of a drawn path, away from the start of a line without direction).
    bool PointOnGuide(double distance, CPoint& point) const;
    // Not on the first or last row or column of the picture, nor beyond.
    bool InsidePicture(CPoint point) const;
    // Constant velocity: one focus along its guide line at its speed.
    void MoveAtConstantVelocity(CDataPointDoc& dataPoint, CBeamStop& focus, LONG elapsed);
    // The next data point of the run being detected.
    void DetectNextDataPoint(CDataPointRun& run);

    // The run whose detection pictures are being computed, one data point per idle pass. It is found
    // again among the open runs before every step, so a run closed meanwhile ends the work.
    struct RunDetection {
        CDataPointRun* run;
        CTime runStart;     // with the pointer: the same run, not a later one in its place
        int next;           // the data point to do next
        int total;
        bool overwrite;     // stored detection pictures are computed again
        int written = 0;
        int skipped = 0;    // kept: they had a stored detection picture
    };
    std::unique_ptr<RunDetection> m_pRunDetection;

    bool m_Active = false;
    CTime m_LastStepTime;
    CString m_LastOutcome;
};
