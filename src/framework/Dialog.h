#pragma once
// Modal dialogs over a control table (DialogTemplate). The dialog keeps its control values;
// DoModal lets the host show it. OK exchanges and validates the data (a refused value keeps the
// dialog open); other buttons go to the dialog's own command handlers (MapCommand with the
// button's id), and values set while the dialog is shown reach the screen at once.

#include "framework/DataExchange.h"
#include "framework/Host.h"
#include "framework/Wnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(const DialogTemplate& tmpl, CWnd* pParent = nullptr);

    // Runs the dialog through the host; IDOK or IDCANCEL (or what EndDialog was given).
    virtual int DoModal();
    void EndDialog(int result);

    // For hosts: the dialog is initialised (controls from the template, then OnInitDialog);
    // it runs until IsEnded.
    void InitModal();
    bool IsEnded() const { return m_bEnded; }
    int GetResult() const { return m_nResult; }
    // A click of a button: OK and Cancel end the dialog (if it agrees), the others run its
    // command handlers.
    void ClickButton(int id) { ControlNotify(id, BN_CLICKED); }
    void ControlNotify(int id, int code) override;

    UINT GetTemplateId() const { return GetTemplate()->id; }
    CWnd* GetOwner() const { return m_pOwner; }

protected:
    // Puts the members into the controls; true.
    virtual bool OnInitDialog();
    // Takes the values (UpdateData(true)); ends with IDOK unless one was refused.
    virtual void OnOK();
    virtual void OnCancel();

private:
    const DialogTemplate& m_Template;
    CWnd* m_pOwner;
    bool m_bEnded = true;
    int m_nResult = IDCANCEL;
};
