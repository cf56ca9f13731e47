/*
 * Checks the program's main window on the Qt host, built by InitInstance through the QtProgram
 * fixture. The tests read the Qt widgets and the framework objects side by side. They cover the
 * tool bar's actions and icons, the status panes found by object name, menu shortcuts and command
 * states, and the recent-file list in QSettings and the File menu. They also cover the end of Run
 * when the window closes, recording behind modal dialogs, and the conversion of template file
 * filters into Qt dialog filters.
 */
#include "QtProgram.h"
#include "acquisition/Acquisition.h"
#include "qt/QtText.h"
#include "resource/Resource.h"
#include "run/RunDoc.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

TEST_F(QtProgram, MainWindowShowsTheToolBarButtonsInOrderAndTheStatusPaneTexts)
{
    // The fixture only clears the settings and sets the arguments, so each test builds the program
    // and its main window itself.
    ASSERT_TRUE(app.InitInstance());
    QMainWindow* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // windowState is a set of flags and may hold others beside maximized, so the test masks the
    // state instead of comparing it.
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->windowTitle(), "Morvax");

    // Tool bar 128: tool tips in order, "|" for a separator.
    const QStringList expected = {"New Window", "Open", "Save", "|", "Cut", "Copy", "Paste", "|", "Print", "|", "About",
                                  "Help", "|", "Zoom In", "Zoom out", "Select Region", "|", "Image acquisition",
                                  "Guiding", "|", "Store data points", "Play", "One Picture", "|", "Beam on/off",
                                  "Microscope light", "Calc Detection Image", "Calc all detection images", "|",
                                  "Cell image visible", "Laser path visible", "Laser image visible"};
    // findChild returns the first tool bar it meets, so the comparison assumes the window has just
    // this one.
    QToolBar* toolBar = window->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_TRUE(toolBar->isVisible());
    QStringList shown;
    for (QAction* action : toolBar->actions()) {
        // Separators have no tool tip, so each one is recorded as "|" to line up with the expected
        // list.
        shown << (action->isSeparator() ? QString("|") : action->toolTip());
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->toolTip().toStdString();
        }
    }
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(toolBar->isMovable());
    EXPECT_EQ(toolBar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_EQ(window->toolBarArea(toolBar), Qt::TopToolBarArea);

    // The separator pane, then 32788, 32787 and 32783 with their first texts.
    auto paneText = [&](UINT id) {
        // A missing pane gives "<no pane>" instead of a null pointer, so a failure prints a
        // readable mismatch rather than crashing.
        auto* label = window->statusBar()->findChild<QLabel*>(QString("Pane%1").arg(id));
        return label ? label->text() : QString("<no pane>");
    };
    EXPECT_EQ(paneText(0), "");
    EXPECT_EQ(paneText(32788), QString(40, ' '));
    EXPECT_EQ(paneText(32787), "X: 0.0 Y: 0.0   W: 0.0 H: 0.0    D: 0.0   A: 0.0" + QString(22, ' '));
    EXPECT_EQ(paneText(32783), "X: 0.0 Y: 0.0" + QString(16, ' '));
    // Texts the system sets later show at once.
    Frame().GetStatusBar().SetPaneTextById(ID_INDICATOR_POSITION, "X: 4.0 Y: 8.0");
    EXPECT_EQ(paneText(32783), "X: 4.0 Y: 8.0");

    // Menus carry the accelerators.
    ASSERT_NE(MenuAction("&Play"), nullptr);
    EXPECT_EQ(MenuAction("&Play")->shortcut(), QKeySequence(Qt::Key_F3));
    ASSERT_NE(MenuAction("&One Picture"), nullptr);
    EXPECT_EQ(MenuAction("&One Picture")->shortcut(), QKeySequence(Qt::Key_F4));
}

// Sum of the alpha of a pixmap's pixels: how much of it shows.
long long Coverage(const QPixmap& pixmap)
{
    // Converting to ARGB32 lets qAlpha read every pixmap the same way; a fully opaque 24×24 icon
    // sums to 24·24·255 = 146880.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    long long sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
    return sum;
}

TEST_F(QtProgram, DisabledToolBarIconsAreFadedAndGrey)
{
    ASSERT_TRUE(app.InitInstance());
    QToolBar* toolBar = Window()->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    for (QAction* action : toolBar->actions()) {
        if (action->isSeparator()) continue;
        SCOPED_TRACE(action->toolTip().toStdString());
        const QPixmap normal = action->icon().pixmap(QSize(24, 24), QIcon::Normal);
        const QPixmap disabled = action->icon().pixmap(QSize(24, 24), QIcon::Disabled);
        // The disabled icon must show less than half of the normal one; for example, a normal sum
        // of 100000 allows at most 49999.
        EXPECT_LT(Coverage(disabled) * 2, Coverage(normal));
        const QImage grey = disabled.toImage();
        // The loop samples every third pixel both ways, which for 24×24 gives coordinates 0,3,…,21
        // and 8×8 = 64 samples.
        for (int y = 0; y < grey.height(); y += 3)
            for (int x = 0; x < grey.width(); x += 3) {
                const QRgb pixel = grey.pixel(x, y);
                // Fully transparent pixels are skipped, since their colour channels never show.
                if (qAlpha(pixel) > 0) {
                    EXPECT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
                }
            }
    }
}

TEST_F(QtProgram, CommandStatesComeFromTheUpdateHandlersAndActionsRunTheCommands)
{
    ASSERT_TRUE(app.InitInstance());
    QAction* statusBar = MenuAction("&Status Bar");
    ASSERT_NE(statusBar, nullptr);
    QAction* newWindow = MenuAction("&New Window");
    ASSERT_NE(newWindow, nullptr);
    QAction* zoomIn = MenuAction("In");
    ASSERT_NE(zoomIn, nullptr);

    EXPECT_TRUE(statusBar->isEnabled());
    EXPECT_TRUE(statusBar->isChecked());
    EXPECT_FALSE(newWindow->isEnabled());  // no document to open another window on
    EXPECT_TRUE(zoomIn->isEnabled());

    // trigger runs the command as a menu click would, so the bar must hide in Qt and in the
    // framework, and the check mark must follow.
    statusBar->trigger();
    EXPECT_FALSE(Window()->statusBar()->isVisible());
    EXPECT_FALSE(Frame().GetStatusBar().IsWindowVisible());
    EXPECT_FALSE(statusBar->isChecked());
}

TEST_F(QtProgram, RecentFilesAreKeptUnderVortAndListedInTheFileMenu)
{
    ASSERT_TRUE(app.InitInstance());
    // The later addition must come first, as File1, in both the settings and the menu.
    app.AddToRecentFileList("/data/R01/RA.run");
    app.AddToRecentFileList("/data/R02/RA.run");

    // These are the same organization and application names the fixture clears, so only this
    // test's entries can be present.
    QSettings settings("VORT", "Morvax");
    EXPECT_EQ(settings.value("Recent File List/File1").toString(), "/data/R02/RA.run");
    EXPECT_EQ(settings.value("Recent File List/File2").toString(), "/data/R01/RA.run");

    QMenu* file = Window()->menuBar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    // The recent entries are read after aboutToShow, the signal a menu emits before it opens.
    emit file->aboutToShow();
    QStringList recent;
    for (QAction* action : file->actions())
        if (action->text().startsWith('&') && action->text().at(1).isDigit()) recent << action->text();
    EXPECT_EQ(recent, (QStringList{"&1 /data/R02/RA.run", "&2 /data/R01/RA.run"}));
}

TEST_F(QtProgram, RunEndsWhenTheMainWindowCloses)
{
    ASSERT_TRUE(app.InitInstance());
    // The timer is armed before Run, so it fires inside the event loop Run starts; closing the
    // window must make Run return 0 and clear m_pMainWnd.
    QTimer::singleShot(50, [this] { Window()->close(); });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// A message box left open stopped the recording (five 2 s cycles lost to a dialog left open 10 s);
// behind a dialog that edits what the cycle uses, the cycle waits for OK.
TEST_F(QtProgram, RecordingGoesOnBehindAMessageBoxAndWaitsBehindTheGuidingDialog)
{
    ASSERT_TRUE(app.InitInstance());
    // A cycle time of 1, against the 2500 ms the message box stays open, is why at least two data
    // points are expected behind it.
    app.GetAcquisition()->m_Params.m_CycleTime = 1;
    app.m_StoreDataPoints = false;
    CRunDoc* run = app.GetActiveRunDoc();
    int behindBox = -1, behindDialog = -1;
    QString status;
    // Everything runs from a zero-delay timer inside app.Run(); the message box and the guiding
    // dialog each block in their own loop, and the inner timers fire inside those loops.
    QTimer::singleShot(0, [&] {
        app.TogglePlay();
        // This timer is armed before the box opens, so it fires while the box is modal: it counts
        // the points recorded so far and closes the box.
        QTimer::singleShot(2500, [&] {
            behindBox = run->GetDataPointCount();
            QApplication::activeModalWidget()->close();
        });
        AfxMessageBox("Left open");
        // The count taken after the box closes is the baseline, so that only the points added
        // behind the guiding dialog are measured.
        const int before = run->GetDataPointCount();
        // This timer fires while the guiding dialog is modal. It reads the count and the message
        // pane, then Escape cancels the dialog so that OnCmdMsg returns.
        QTimer::singleShot(2500, [&] {
            behindDialog = run->GetDataPointCount() - before;
            const CStatusBar& bar = Frame().GetStatusBar();
            status = ToQString(bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_MESSAGE)));
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
        });
        app.OnCmdMsg(ID_GUIDING);
        // The second toggle stops the recording before the window closes, which lets Run end.
        app.TogglePlay();
        Window()->close();
    });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_GE(behindBox, 2);
    EXPECT_EQ(behindDialog, 0);
    EXPECT_TRUE(status.startsWith(CMorvaxApp::kCyclePausedText)) << status.toStdString();
}

TEST(QtHostFilter, FileDialogFiltersFromTheTemplateFilters)
{
    // Each "description|pattern" pair becomes one Qt filter and the filters are joined by ";;";
    // "*.*" becomes "*".
    EXPECT_EQ(CQtHost::FileDialogFilter("RunFor Files (*.run)|*.run|Data Point Files (*.ndp)|*.ndp|All Files (*.*)|*"),
              "RunFor Files (*.run);;Data Point Files (*.ndp);;All Files (*)");
    // A description without parentheses gets its patterns appended, with ";" turned into spaces.
    EXPECT_EQ(CQtHost::FileDialogFilter("Pictures|*.bmp;*.tga"), "Pictures (*.bmp *.tga)");
}

}  // namespace
