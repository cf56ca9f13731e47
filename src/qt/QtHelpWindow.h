#pragma once
// The help window: the user guide (docs/UserGuide.md, built into the program) shown as formatted
// Markdown, with its links followed inside the window and web links opened by the desktop.

#include <QTextBrowser>
#include <QWidget>

class QtHelpWindow : public QWidget {
public:
    explicit QtHelpWindow(QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return m_pBrowser; }
    // The guide's Markdown text.
    static QString UserGuide();

private:
    QTextBrowser* m_pBrowser;
};
