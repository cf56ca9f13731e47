#pragma once
// A modal dialog on Qt: a QDialog showing the dialog's control table through the control panel.
// Its buttons, Enter and Escape all go to the dialog (OK validates, and a refused value keeps
// the dialog open); the dialog runs until it says it has ended.

#include "framework/Dialog.h"
#include "qt/QtControlPanel.h"
#include "qt/QtWndPeer.h"

#include <QDialog>
#include <QEventLoop>

class QtDialogWindow : public QDialog {
public:
    QtDialogWindow(CDialog& dialog, QWidget* parent);

    CDialog* Dialog() const { return m_pDialog; }
    QtControlPanel* Panel() const { return m_pPanel; }
    void Detach();
    // Shows the dialog and runs its events until the dialog has ended.
    void RunUntilEnded();
    // Ends the dialog with Cancel even when its own Cancel handler would keep it (the program ends).
    void ForceCancel();

protected:
    void reject() override;  // Escape, the close button
    void closeEvent(QCloseEvent* event) override;

private:
    void QuitIfEnded();

    CDialog* m_pDialog;
    QtControlPanel* m_pPanel;
    QEventLoop* m_pLoop = nullptr;
};

class QtDialogPeer : public QtWndPeer {
public:
    QtDialogPeer(CDialog& dialog, QWidget* parent);
    ~QtDialogPeer() override;

    QWidget* Widget() const override { return m_pWindow; }
    QtDialogWindow* Window() const { return m_pWindow; }

    void TextChanged() override;
    void ControlChanged(int id) override;
    void FocusControl(int id) override;
    void UpdateWindow() override;

private:
    CDialog& m_Dialog;
    QPointer<QtDialogWindow> m_pWindow;
};
