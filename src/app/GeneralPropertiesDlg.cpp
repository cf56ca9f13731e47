/*
 * Builds the General properties dialog from a fixed template of labelled edit fields, two check
 * boxes, OK and Cancel. Each control is exchanged with a public member of the same meaning. The
 * caller copies its settings into those members before DoModal and copies them back only after OK,
 * so a cancelled dialog changes nothing.
 */
#include "app/GeneralPropertiesDlg.h"

#include "resource/Resource.h"

namespace {
const DialogTemplate kTemplate{
    IDD_GENERAL_PROPERTIES,
    "General properties",
    {260, 230},
    {
        {ControlKind::Static, IDC_STATIC, "Image cache size"},
        {ControlKind::Edit, IDC_IMAGE_CACHE_SIZE, ""},
        {ControlKind::Static, IDC_STATIC, "Laser size X"},
        {ControlKind::Edit, IDC_LASER_SIZE_X, ""},
        {ControlKind::Static, IDC_STATIC, "Laser Size Y"},
        {ControlKind::Edit, IDC_LASER_SIZE_Y, ""},
        {ControlKind::Static, IDC_STATIC, "Root directory:"},
        {ControlKind::Edit, IDC_ROOT_DIRECTORY, ""},
        {ControlKind::Static, IDC_STATIC, "Data directory:"},
        {ControlKind::Edit, IDC_DATA_DIRECTORY, ""},
        {ControlKind::Static, IDC_STATIC, "Preview shrink"},
        {ControlKind::Edit, IDC_PREVIEW_SHRINK, ""},
        {ControlKind::Static, IDC_STATIC, "Test picture name:"},
        {ControlKind::Edit, IDC_TEST_PICTURE_NAME, ""},
        {ControlKind::CheckBox, IDC_HARDWARE_ACCESS, "Hardware access"},
        {ControlKind::CheckBox, IDC_FORCE_TEST_PICTURE, "Force test picture"},
        {ControlKind::Static, IDC_STATIC, "Playback speed"},
        {ControlKind::Edit, IDC_PLAYBACK_SPEED, ""},
        {ControlKind::Static, IDC_STATIC, "ms"},
        {ControlKind::Static, IDC_STATIC, "Auto save intervall"},
        {ControlKind::Edit, IDC_AUTO_SAVE_INTERVAL, ""},
        {ControlKind::Static, IDC_STATIC, "min"},
        {ControlKind::DefPushButton, IDOK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};
}  // namespace

CGeneralPropertiesDlg::CGeneralPropertiesDlg(CWnd* pParent) : CDialog(kTemplate, pParent)
{
}

// Runs in both directions, filling the controls from the members or reading them back. Each number
// is range-checked right after its own exchange. The directories and the test picture name are
// taken without any check.
void CGeneralPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_IMAGE_CACHE_SIZE, m_ImageCacheSize);
    // The cache size and the preview shrink must be at least 1, since a value of 0 there is not
    // accepted.
    DDV_MinMaxInt(pDX, m_ImageCacheSize, 1, 100);
    DDX_Text(pDX, IDC_LASER_SIZE_X, m_LaserSizeX);
    // The laser spot size may be 0 on either axis, and up to 100000.
    DDV_MinMaxInt(pDX, m_LaserSizeX, 0, 100000);
    DDX_Text(pDX, IDC_LASER_SIZE_Y, m_LaserSizeY);
    DDV_MinMaxInt(pDX, m_LaserSizeY, 0, 100000);
    DDX_Text(pDX, IDC_ROOT_DIRECTORY, m_RootDirectory);
    DDX_Text(pDX, IDC_DATA_DIRECTORY, m_DataDirectory);
    DDX_Text(pDX, IDC_PREVIEW_SHRINK, m_PreviewShrink);
    DDV_MinMaxInt(pDX, m_PreviewShrink, 1, 100);
    DDX_Text(pDX, IDC_TEST_PICTURE_NAME, m_TestPictureName);
    DDX_Check(pDX, IDC_HARDWARE_ACCESS, m_HardwareAccess);
    DDX_Check(pDX, IDC_FORCE_TEST_PICTURE, m_ForceTestPicture);
    DDX_Text(pDX, IDC_PLAYBACK_SPEED, m_PlaybackSpeed);
    // The playback speed is in milliseconds, and 0 is allowed.
    DDV_MinMaxInt(pDX, m_PlaybackSpeed, 0, 100000);
    DDX_Text(pDX, IDC_AUTO_SAVE_INTERVAL, m_AutoSaveInterval);
    // The auto save interval is in minutes, from 0 to 1000.
    DDV_MinMaxInt(pDX, m_AutoSaveInterval, 0, 1000);
}
