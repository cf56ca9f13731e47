/*
 * Builds a top-level help window around a text browser filled with the guide, which is read from a
 * Qt resource; the window deletes itself when closed.
 */
#include "qt/QtHelpWindow.h"

#include <QFile>
#include <QVBoxLayout>

QtHelpWindow::QtHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_pBrowser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Morvax Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pBrowser);
    m_pBrowser->setOpenExternalLinks(true);
    m_pBrowser->setMarkdown(UserGuide());
    resize(720, 640);
}

QString QtHelpWindow::UserGuide()
{
    QFile file(QStringLiteral(":/help/UserGuide.md"));
    // Without the resource, a short Markdown notice is shown instead of an empty window.
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("# Morvax\n\nThe user guide is missing from this build.");
    return QString::fromUtf8(file.readAll());
}
