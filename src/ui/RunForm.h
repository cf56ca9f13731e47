#pragma once
// The control panel of a run (form 103): steps through the run's data points one or ten at a
// time, repeats such steps from the idle loop until stopped or at the run's end, moves along a
// slider over all data points, and shows the number and the time of the data point reached. With
// "Auto Load" each data point reached is loaded into the data point window; without, only the
// run's preview follows.

#include "framework/DataExchange.h"
#include "framework/String.h"
#include "framework/View.h"
#include "run/ViewRoles.h"

#include <vector>

class CDataPointDoc;
class CDocTemplate;
class CRunDoc;

class CRunForm : public CFormView, public CIdleView {
    DECLARE_DYNCREATE(CRunForm)
public:
    // Hold-to-repeat modes.
    enum RepeatMode { kRepeatOff = 0, kRepeatForward = 1, kRepeatBack = 2, kRepeatForward10 = 3, kRepeatBack10 = 4 };

    CRunForm();

    CRunDoc* GetDocument() const;

    // Moves by delta data points (0: stays), skipping data points without a cell picture, and shows
    // the data point reached: loaded into the data point window with Auto Load, else as preview.
    void Step(int delta);
    // The slider spans the run's data points; called when the run grows.
    void UpdateSlider();
    // One repeat step once the playback interval has passed since the last; a step that does not
    // move (the run's end) ends the repeating.
    void RepeatTick();
    // The application's idle work of this form: the repeat steps.
    void OnIdleUpdate() override { RepeatTick(); }

    bool IsRepeating() const { return m_RepeatMode != kRepeatOff; }
    // Milliseconds until the next repeat step is due, 0 when it is (meaningful while repeating).
    DWORD TimeToNextRepeat() const;
    // The run forms of every run of the template; and for the idle loop's schedule, the time until
    // the first of them steps next (false when none repeats).
    static std::vector<CRunForm*> AllRunForms(const CDocTemplate* runTemplate);
    static bool TimeToNextRepeat(const CDocTemplate* runTemplate, DWORD& milliseconds);

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void DoDataExchange(CDataExchange* pDX) override;

    CSliderCtrl m_Slider;
    bool m_AutoLoad = false;
    int m_CurrentNumber = 0;
    CString m_TimeText;
    int m_ShownNumber = 0;
    DWORD m_RepeatStart;
    int m_RepeatMode = kRepeatOff;

private:
    // The playback interval of the general properties, in milliseconds.
    static DWORD RepeatInterval();
    void StartRepeat(RepeatMode mode);
    // The run's data point m_CurrentNumber; null when it cannot be had.
    CDataPointDoc* CurrentDataPoint();

    void OnStepForward();
    void OnStepBack();
    void OnSliderReleased();
    void OnAutoLoad();
    void OnLoad();
    void OnNew();
    void OnAddComment();
};
