#pragma once
// "Datapoint view parameters" (149): the layers and overlays a data point view shows, its bright
// shift and whether its window stays on top.

#include "framework/Dialog.h"

class CDataPointViewDlg : public CDialog {
public:
    explicit CDataPointViewDlg(CWnd* pParent = nullptr);

    bool m_ShowCell = true;
    bool m_ShowLaser = true;
    bool m_ShowCompare = false;
    bool m_ShowDetection = true;
    bool m_ShowLaserPath = true;
    bool m_ShowRealizedPath = false;
    bool m_ViewsMarked = true;
    bool m_StayOnTop = false;
    int m_BrightShift = 0;  // 0..15

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
