#include "QtProgram.h"

#include "datapoint/DataPointDoc.h"
#include "framework/ArchiveFile.h"
#include "framework/Document.h"
#include "framework/View.h"
#include "run/RunDoc.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A run file whose data point has a comment: opening it shows its text window with the run window.
CString WriteRunWithComment(const CString& directory)
{
    CRunDoc run;
    run.m_RunDirectory = directory;
    run.m_DataPointCount = 1;
    CDataPointDoc* dp = run.m_DataPoints.Store(1, std::make_unique<CDataPointDoc>());
    dp->m_Directory = directory;
    dp->m_Number = 1;
    dp->m_Time = CTime(1700000000);
    dp->m_Comment = "first";
    dp->m_PreviewShrink = 10;
    const CString path = directory + "R1.run";
    EXPECT_TRUE(StoreRecordFile("Test", "WriteRun", path, [&](CArchive& ar) { run.Serialize(ar); }));
    return path;
}

// The run's windows do not hide one another: the text window is apart from the run window or above
// it, and both lie in the area.
void ExpectRunWindowsInSight(QMdiArea* area)
{
    QCoreApplication::processEvents();
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);  // bottom first
    ASSERT_EQ(stack.size(), 2);
    QMdiSubWindow* text = stack[0]->findChild<QPlainTextEdit*>() ? stack[0] : stack[1];
    QMdiSubWindow* run = text == stack[0] ? stack[1] : stack[0];
    EXPECT_TRUE(text->isVisible() && run->isVisible());
    EXPECT_TRUE(!text->geometry().intersects(run->geometry()) || stack.indexOf(text) > stack.indexOf(run))
        << "text window at " << text->geometry().x() << "," << text->geometry().y() << " run window at "
        << run->geometry().x() << "," << run->geometry().y();
    for (QMdiSubWindow* window : stack) EXPECT_TRUE(area->viewport()->rect().contains(window->geometry()));
}

TEST_F(QtProgram, ARunOpenedFromTheFileMenuShowsItsTextWindowInSight)
{
    ASSERT_TRUE(app.InitInstance());
    const CString path = WriteRunWithComment(dir.Directory());
    ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
    ExpectRunWindowsInSight(Window()->findChild<QMdiArea*>());
}

TEST_F(QtProgram, ARunOpenedFromTheCommandLineShowsItsTextWindowInSight)
{
    const std::string path = WriteRunWithComment(dir.Directory());
    const char* withFile[] = {"morvax", "--devices=none", path.c_str()};
    app.SetArguments(3, const_cast<char**>(withFile));
    ASSERT_TRUE(app.InitInstance());
    ExpectRunWindowsInSight(Window()->findChild<QMdiArea*>());
}

TEST_F(QtProgram, CascadeKeepsTheWindowsAtTheirSizes)
{
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.OpenDocumentFile(WriteRunWithComment(dir.Directory()).c_str()), nullptr);
    auto* area = Window()->findChild<QMdiArea*>();
    QCoreApplication::processEvents();
    std::map<QMdiSubWindow*, QSize> before;
    for (QMdiSubWindow* window : area->subWindowList()) before[window] = window->size();
    ASSERT_EQ(before.size(), 2u);
    QAction* cascade = MenuAction("&Cascade");
    ASSERT_NE(cascade, nullptr);
    cascade->trigger();
    QCoreApplication::processEvents();
    std::set<int> lefts;
    for (QMdiSubWindow* window : area->subWindowList()) {
        EXPECT_EQ(window->size(), before[window]);
        EXPECT_TRUE(area->viewport()->rect().contains(window->geometry()));
        lefts.insert(window->x());
    }
    EXPECT_EQ(lefts.size(), 2u);  // one below and right of the other
}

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
    EXPECT_EQ(listed, (QStringList{"&1 " + title + " (1)", "&2 " + title + " (2) *"}));

    // Closing the text window leaves the run window active.
    text->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(Frame().GetActiveDocument(), doc);
    EXPECT_EQ(Window()->windowTitle(), "Morvax - " + title);
}

}  // namespace
