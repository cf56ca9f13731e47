#pragma once
// "Picture Export Parameters" (146): the data points whose windows are written as snapshots, the
// layers and region kept with the run's export settings, and the progress of the export, which
// runs from the "OK" button before the dialog closes.

#include "framework/Dialog.h"
#include "framework/Geometry.h"

#include <functional>

class CPictureExportDlg : public CDialog {
public:
    // export_: runs the export of start..stop and reports each data point done through the
    // progress function it is given.
    using ExportFunction = std::function<void(int start, int stop, const std::function<void(int)>& progress)>;

    CPictureExportDlg(int count, ExportFunction exportFunction, CWnd* pParent = nullptr);

    int m_Cell = 1;
    int m_Laser = 0;
    int m_Detection = 0;
    CRect m_Region;
    int m_StartPicture = 1;
    int m_StopPicture = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnExport();

    int m_Count;
    ExportFunction m_Export;
};
