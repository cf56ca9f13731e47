/*
 * Shows a CDialog as a modal QDialog that holds a control panel, and runs a local event loop until
 * the dialog reports that it has ended. Each path that can end the dialog finishes with
 * QuitIfEnded, which stops the loop only once the dialog has ended or is gone: panel input,
 * Escape, the close button, a forced cancel or detaching. The peer passes title, control and focus
 * changes on to the window. Before retiring the window, the peer detaches it so that nothing
 * reaches the departing dialog.
 */
#include "qt/QtDialog.h"

#include "qt/QtText.h"

#include <QCloseEvent>
#include <QVBoxLayout>

QtDialogWindow::QtDialogWindow(CDialog& dialog, QWidget* parent)
    : QDialog(parent), m_pDialog(&dialog), m_pPanel(new QtControlPanel(dialog, this))
{
    setWindowTitle(ToQString(dialog.GetWindowText()));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pPanel);
    // Placed controls have fixed positions, so the window is held at the panel's size.
    if (m_pPanel->IsPlaced()) layout->setSizeConstraint(QLayout::SetFixedSize);
    // The loop is checked after every input the panel forwards, so an OK or Cancel that ends the
    // dialog closes the window.
    m_pPanel->m_AfterInput = [this] { QuitIfEnded(); };
}

void QtDialogWindow::Detach()
{
    m_pDialog = nullptr;
    m_pPanel->Detach();
    QuitIfEnded();
}

void QtDialogWindow::RunUntilEnded()
{
    show();
    raise();
    activateWindow();
    // A dialog that is already ended or gone skips the loop.
    if (m_pDialog && !m_pDialog->IsEnded()) {
        QEventLoop loop;
        m_pLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_pLoop = nullptr;
    }
    hide();
}

void QtDialogWindow::ForceCancel()
{
    reject();
    // reject goes through the dialog's Cancel handler first; if that handler keeps the dialog
    // open, EndDialog ends it anyway.
    if (m_pDialog && !m_pDialog->IsEnded()) m_pDialog->EndDialog(IDCANCEL);
    QuitIfEnded();
}

void QtDialogWindow::QuitIfEnded()
{
    if (m_pLoop && (!m_pDialog || m_pDialog->IsEnded())) m_pLoop->quit();
}

void QtDialogWindow::reject()
{
    // Escape and the close button act as a click on Cancel. QDialog::reject is not called, so the
    // dialog's own handler decides.
    if (m_pDialog) m_pDialog->ClickButton(IDCANCEL);
    QuitIfEnded();
}

void QtDialogWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}

QtDialogPeer::QtDialogPeer(CDialog& dialog, QWidget* parent) : m_Dialog(dialog), m_pWindow(new QtDialogWindow(dialog, parent))
{
}

QtDialogPeer::~QtDialogPeer()
{
    // The QPointer is null if the window is already deleted; detaching first stops the panel from
    // forwarding input.
    if (!m_pWindow) return;
    m_pWindow->Detach();
    RetireWidget(m_pWindow);
}

void QtDialogPeer::TextChanged()
{
    if (m_pWindow) m_pWindow->setWindowTitle(ToQString(m_Dialog.GetWindowText()));
}

void QtDialogPeer::ControlChanged(int id)
{
    if (m_pWindow) m_pWindow->Panel()->Refresh(id);
}

void QtDialogPeer::FocusControl(int id)
{
    if (m_pWindow) m_pWindow->Panel()->Focus(id);
}

void QtDialogPeer::UpdateWindow()
{
    if (m_pWindow && m_pWindow->isVisible()) m_pWindow->repaint();
}
