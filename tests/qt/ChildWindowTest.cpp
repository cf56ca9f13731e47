#include "QtProgram.h"

#include "framework/Document.h"
#include "framework/View.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

TEST_F(QtProgram, DocumentsOpenInChildWindowsTitledWithTheirNames)
{
    ASSERT_TRUE(app.InitInstance());
    auto* area = Window()->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    QAction* fileNew = MenuAction("&New");
    ASSERT_NE(fileNew, nullptr);

    // The start-up's File New was the first of the process; this one opens a run.
    fileNew->trigger();
    ASSERT_EQ(area->subWindowList().size(), 1);
    QMdiSubWindow* run = area->subWindowList().front();
    EXPECT_TRUE(run->isVisible());
    EXPECT_EQ(area->activeSubWindow(), run);
    CDocument* doc = Frame().GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    const QString title = QString::fromStdString(doc->GetTitle());
    EXPECT_EQ(Window()->windowTitle(), "Morvax - " + title);
    EXPECT_EQ(run->windowTitle(), title);

    // The run's text window: the edit view's text, read-only, in a frame sized 450 x 450.
    QAction* comment = MenuAction("Comment");
    ASSERT_NE(comment, nullptr);
    comment->trigger();
    ASSERT_EQ(area->subWindowList().size(), 2);
    QMdiSubWindow* text = area->activeSubWindow();
    ASSERT_NE(text, run);
    QCoreApplication::processEvents();
    EXPECT_EQ(text->widget()->size(), QSize(450, 450));
    auto* edit = text->findChild<QPlainTextEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));  // columns line up
    auto* textView = DynamicDowncast<CEditView>(Frame().GetActiveFrame()->GetActiveView());
    ASSERT_NE(textView, nullptr);
    textView->SetSel(0, -1);
    textView->ReplaceSel("Data point 1\r\nlaser on\r\n");
    EXPECT_EQ(edit->toPlainText(), "Data point 1\nlaser on\n");
    EXPECT_EQ(edit->textCursor().position(), 22);  // after the replaced text, as the view's caret

    // The window menu lists the open windows, the active one checked.
    QMenu* windows = nullptr;
    for (QAction* top : Window()->menuBar()->actions())
        if (top->text() == "&Window") windows = top->menu();
    ASSERT_NE(windows, nullptr);
    emit windows->aboutToShow();
    QStringList listed;
    for (QAction* action : windows->actions())
        if (action->isCheckable() && action->text().startsWith('&'))
            listed << action->text() + (action->isChecked() ? " *" : "");
    EXPECT_EQ(listed, (QStringList{"&1 " + title + ":1", "&2 " + title + ":2 *"}));

    // Closing the text window leaves the run window active.
    text->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(Frame().GetActiveDocument(), doc);
    EXPECT_EQ(Window()->windowTitle(), "Morvax - " + title);
}

}  // namespace
