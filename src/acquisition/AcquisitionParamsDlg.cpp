/*
 * Builds the Acquisition Parameters dialog from an in-code template and exchanges its controls
 * with the parameter copy m_Params. The small helpers make group boxes, labels, edit fields and
 * check boxes. kTemplate lists them in order, followed by OK and Cancel. DoDataExchange moves each
 * value between its control and m_Params and checks most numeric values against a range. When
 * validating, it also refuses a window whose picture size has a problem, with the failure placed
 * on the width field.
 */
#include "acquisition/AcquisitionParamsDlg.h"

#include "resource/Resource.h"

namespace {

DialogControl Group(const char* text)
{
    // Group boxes and labels share IDC_STATIC because they are never exchanged.
    return {ControlKind::GroupBox, IDC_STATIC, text};
}
DialogControl Label(const char* text)
{
    return {ControlKind::Static, IDC_STATIC, text};
}
DialogControl Edit(int id)
{
    return {ControlKind::Edit, id, ""};
}
DialogControl Check(int id, const char* text)
{
    return {ControlKind::CheckBox, id, text};
}

// The two nm/pixel edits fill the x and y of one size value.
const DialogTemplate kTemplate{
    IDD_ACQUISITION_PARAMS,
    "Acquisition Parameters",
    {360, 260},
    {
        Group("Camera window"),
        Label("X origin"), Edit(IDC_X_ORIGIN),
        Label("Y origin"), Edit(IDC_Y_ORIGIN),
        Label("Width"), Edit(IDC_WINDOW_WIDTH),
        Label("Height"), Edit(IDC_WINDOW_HEIGHT),
        Label("X [nm/pix]"), Edit(IDC_X_NM_PER_PIXEL),
        Label("Y [nm/pix]"), Edit(IDC_Y_NM_PER_PIXEL),
        Label("Cycle time [s]"), Edit(IDC_CYCLE_TIME),
        Label("Store cycle #"), Edit(IDC_STORE_CYCLE),
        Label("Shutter Delay"), Edit(IDC_SHUTTER_DELAY), Label("ms"),
        Check(IDC_LIGHT_ON_BY_DEFAULT, "Light on by default"),
        Group("Cell image"),
        Label("Exposure [ms]"), Edit(IDC_CELL_EXPOSURE),
        Label("Binning"), Edit(IDC_CELL_BINNING),
        Label("Pixel shift"), Edit(IDC_CELL_PIXEL_SHIFT),
        Label("Contrast"), Edit(IDC_CELL_CONTRAST),
        Check(IDC_CELL_OPTIMIZE_CONTRAST, "Optimize Contrast"),
        Check(IDC_CELL_8BIT, "8 bit"),
        Check(IDC_LASER_OFF, "Laser off"),
        Group("Laser image"),
        Check(IDC_SEPARATE_LASER_IMAGE, "Separate laser image"),
        Label("Binning"), Edit(IDC_LASER_BINNING),
        Label("Pixel shift"), Edit(IDC_LASER_PIXEL_SHIFT),
        Label("Contrast"), Edit(IDC_LASER_CONTRAST),
        Check(IDC_LASER_OPTIMIZE_CONTRAST, "Optimize Contrast"),
        Check(IDC_LASER_8BIT, "8 bit"),
        {ControlKind::DefPushButton, IDOK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};

}  // namespace

CAcquisitionParamsDlg::CAcquisitionParamsDlg(CWnd* pParent) : CDialog(kTemplate, pParent)
{
}

void CAcquisitionParamsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    CAcquisitionParams& p = m_Params;
    DDX_Text(pDX, IDC_CELL_EXPOSURE, p.m_CellExposure);
    // Each range check follows its transfer. For example, a cycle time of 0 or an exposure of 5
    // fails the exchange and keeps the dialog open.
    DDV_MinMaxLong(pDX, p.m_CellExposure, 10, 10000);
    DDX_Check(pDX, IDC_LASER_OFF, p.m_LaserOff);
    DDX_Text(pDX, IDC_CELL_BINNING, p.m_CellBinning);
    DDV_MinMaxLong(pDX, p.m_CellBinning, 1, 16);
    DDX_Text(pDX, IDC_CYCLE_TIME, p.m_CycleTime);
    DDV_MinMaxLong(pDX, p.m_CycleTime, 1, 600);
    DDX_Text(pDX, IDC_WINDOW_HEIGHT, p.m_Height);
    DDV_MinMaxLong(pDX, p.m_Height, 1, 65535);
    DDX_Text(pDX, IDC_LASER_BINNING, p.m_LaserBinning);
    DDV_MinMaxLong(pDX, p.m_LaserBinning, 1, 16);
    DDX_Check(pDX, IDC_SEPARATE_LASER_IMAGE, p.m_SeparateLaserImage);
    DDX_Text(pDX, IDC_WINDOW_WIDTH, p.m_Width);
    DDV_MinMaxLong(pDX, p.m_Width, 1, 65535);
    DDX_Text(pDX, IDC_X_ORIGIN, p.m_XOrigin);
    DDV_MinMaxLong(pDX, p.m_XOrigin, 0, 65535);
    DDX_Text(pDX, IDC_Y_ORIGIN, p.m_YOrigin);
    DDV_MinMaxLong(pDX, p.m_YOrigin, 0, 65535);
    // Store cycle, the nm/pixel values and the check boxes have no range check.
    DDX_Text(pDX, IDC_STORE_CYCLE, p.m_StoreCycle);
    DDX_Check(pDX, IDC_CELL_8BIT, p.m_Cell8Bit);
    DDX_Check(pDX, IDC_LASER_8BIT, p.m_Laser8Bit);
    DDX_Text(pDX, IDC_CELL_PIXEL_SHIFT, p.m_CellPixelShift);
    DDV_MinMaxLong(pDX, p.m_CellPixelShift, 0, 15);
    DDX_Text(pDX, IDC_LASER_PIXEL_SHIFT, p.m_LaserPixelShift);
    DDV_MinMaxLong(pDX, p.m_LaserPixelShift, 0, 15);
    DDX_Check(pDX, IDC_LIGHT_ON_BY_DEFAULT, p.m_LightOnByDefault);
    DDX_Text(pDX, IDC_X_NM_PER_PIXEL, p.m_NmPerPixel.cx);
    DDX_Text(pDX, IDC_Y_NM_PER_PIXEL, p.m_NmPerPixel.cy);
    DDX_Text(pDX, IDC_SHUTTER_DELAY, p.m_ShutterDelay);
    DDV_MinMaxLong(pDX, p.m_ShutterDelay, 0, 10000);
    DDX_Text(pDX, IDC_CELL_CONTRAST, p.m_CellContrast);
    DDV_MinMaxLong(pDX, p.m_CellContrast, 0, 1000000);
    DDX_Text(pDX, IDC_LASER_CONTRAST, p.m_LaserContrast);
    DDV_MinMaxLong(pDX, p.m_LaserContrast, 0, 1000000);
    DDX_Check(pDX, IDC_CELL_OPTIMIZE_CONTRAST, p.m_CellOptimizeContrast);
    DDX_Check(pDX, IDC_LASER_OPTIMIZE_CONTRAST, p.m_LaserOptimizeContrast);
    // Every field may be in its range and the window still give pictures no camera delivers.
    if (pDX->IsValidating()) {
        const CString problem = p.PictureSizeProblem();
        // The failure is placed on the width field, so that field gets the user's attention.
        if (!problem.empty() && pDX->PrepareCtrl(IDC_WINDOW_WIDTH))
            pDX->Fail("Please enter a smaller camera window: " + problem + ".");
    }
}
