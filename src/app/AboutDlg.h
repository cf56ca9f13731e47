/*
 * Declares the About box, which has no parent by default.
 */
#pragma once
// The About dialog (100).

#include "framework/Dialog.h"

class CAboutDlg : public CDialog {
public:
    enum { IDD = 100 };
    explicit CAboutDlg(CWnd* pParent = nullptr);
};
