#pragma once
// The "Add Comment" dialog (144): one line of free text for a data point.

#include "framework/Dialog.h"

class CCommentDlg : public CDialog {
public:
    enum { IDD = 144 };
    explicit CCommentDlg(CWnd* pParent = nullptr);

    CString m_Comment;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
