#pragma once
// The "General properties" dialog (142): picture cache, laser spot size, directories, preview
// shrink, test picture, hardware access, playback speed and auto save interval.

#include "framework/Dialog.h"

class CGeneralPropertiesDlg : public CDialog {
public:
    enum { IDD = 142 };
    explicit CGeneralPropertiesDlg(CWnd* pParent = nullptr);

    int m_ImageCacheSize = 0;
    int m_LaserSizeX = 0;
    int m_LaserSizeY = 0;
    CString m_RootDirectory;
    CString m_DataDirectory;
    int m_PreviewShrink = 0;
    CString m_TestPictureName;
    bool m_HardwareAccess = false;
    bool m_ForceTestPicture = false;
    int m_PlaybackSpeed = 0;     // ms
    int m_AutoSaveInterval = 0;  // minutes

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
