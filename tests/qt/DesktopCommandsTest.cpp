// The desktop commands realised on Qt: printing a data point window to a PDF (rasterised with
// Poppler), Send through xdg-email, the help window with the user guide, context help, and Copy of
// a data point window's picture.

#include "QtProgram.h"
#include "UiScript.h"

#include "datapoint/DataPointDoc.h"
#include "framework/Dialog.h"
#include "framework/Resources.h"
#include "framework/StdIds.h"
#include "qt/QtHelpWindow.h"
#include "resource/Resource.h"
#include "run/RunDoc.h"
#include "ui/DataPointView.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The source tree (MORVAX_TEST_DATA is its tests/data/).
const std::filesystem::path kSourceDir = std::filesystem::path(MORVAX_TEST_DATA).parent_path().parent_path().parent_path();

// A 40 × 30 data point in dark grey (0x4000 shows as 0x3F) with a red detection region, in a view.
struct PrintedDataPoint {
    // Params() is static so it can build the acquisition parameters in the initializer list before
    // dp exists. The members are built in declaration order, so dp exists before view is attached
    // to it.
    PrintedDataPoint() : dp(Params())
    {
        // The document and the view are members of this struct and end with it, so auto-delete is
        // switched off for both.
        dp.m_bAutoDelete = false;
        // The title is what the print test expects as dark text above the picture on the page.
        dp.SetTitle("Data0007.ndp");
        for (WORD y = 0; y < 30; ++y)
            for (WORD x = 0; x < 40; ++x) dp.m_pCell->Set16(x, y, 0x4000);
        // The frame sits on picture pixels (10, 10) .. (30, 20). At zoom -1, with 2 screen pixels
        // per picture pixel, its corner lands on client (20, 20).
        dp.m_DetectionRegion = CRect(10, 10, 30, 20);
        view.m_bAutoDelete = false;
        dp.AddView(&view);
        view.OnInitialUpdate();
        // 40 × 30 is the unzoomed picture size, so the whole picture is in the window.
        view.MoveWindow(0, 0, 40, 30);
    }
    // The view is detached in the body, before either member is destroyed.
    ~PrintedDataPoint() { dp.RemoveView(&view); }
    static CAcquisitionParams Params()
    {
        CAcquisitionParams params;
        params.m_Width = 40;
        params.m_Height = 30;
        params.m_CellBinning = 1;
        params.m_SeparateLaserImage = 0;
        return params;
    }
    CDataPointDoc dp;
    CDataPointView view;
};

// Failures are non-fatal EXPECTs, so the caller still gets whatever the tool wrote. Only standard
// output is returned, decoded as UTF-8. The run waits at most 30 s.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(QtPrinting, ADataPointWindowPrintsToAPdfPageThatShowsItsPictureWithItsOverlays)
{
    // An ASSERT, so the test stops at once with the package hint rather than failing later on a
    // missing page.png.
    ASSERT_FALSE(QStandardPaths::findExecutable("pdftoppm").isEmpty()) << "pdftoppm (poppler-utils) is needed";
    CQtHost host;
    TempDir dir;
    PrintedDataPoint printed;
    const QString pdf = QString::fromStdString(dir / "view.pdf");
    // The host's printer is set to PDF output before the command, so the direct print job writes
    // the file checked below.
    QPrinter& printer = host.Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // The command without the dialog runs the same job as Print after the dialog.
    EXPECT_TRUE(printed.view.OnCmdMsg(ID_FILE_PRINT_DIRECT));

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first five bytes are the PDF header.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    const QString info = RunTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    // 595 × 842 points at 72 points an inch is A4.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595 x 842 pts \\(A4\\)"))) << info.toStdString();

    // 30 pixels an inch: the A4 page is 248 × 351 pixels.
    RunTool("pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, QString::fromStdString(dir / "page")});
    // At 30 pixels an inch: 595 / 72 × 30 = 247.9 rounds to 248, and 842 / 72 × 30 = 350.8 rounds
    // to 351.
    const QImage page(QString::fromStdString(dir / "page.png"));
    ASSERT_EQ(page.size(), QSize(248, 351));
    // The picture: the rows and columns mostly in its dark grey (the viewer smooths the edges and
    // the frame); the frame: clearly red pixels.
    auto grey = [](QColor c) {
        // Each channel may be up to 9 away from 0x3F, to allow for the rasteriser's smoothing.
        return std::abs(c.red() - 0x3F) < 10 && std::abs(c.green() - 0x3F) < 10 && std::abs(c.blue() - 0x3F) < 10;
    };
    // The bounds start past the page so that min and max can only narrow them. If no row or column
    // qualifies, top stays at the height and bottom at -1.
    int top = page.height(), bottom = -1, left = page.width(), right = -1, red = 0;
    for (int y = 0; y < page.height(); ++y) {
        int inRow = 0;
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            inRow += grey(c);
            // A pixel counts as red when its red channel is above 120 and more than twice each
            // other channel. The bool adds as 0 or 1.
            red += c.red() > 120 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
        }
        // A row belongs to the picture when more than a third of its 248 pixels (over 82) are
        // grey. The comma sets top and bottom together.
        if (inRow > page.width() / 3) top = std::min(top, y), bottom = y;
    }
    for (int x = 0; x < page.width(); ++x) {
        int inColumn = 0;
        for (int y = 0; y < page.height(); ++y) inColumn += grey(page.pixelColor(x, y));
        // A column belongs to the picture when more than 50 of its 351 pixels are grey.
        if (inColumn > 50) left = std::min(left, x), right = x;
    }
    // A rectangle from two corner points includes both, so its width is right - left + 1.
    const QRect picture(QPoint(left, top), QPoint(right, bottom));
    // The picture fills the page's width within the margins, 4:3 as it is, below the title.
    EXPECT_GT(picture.width(), 248 * 3 / 4);
    // 40 × 30 gives 4:3, kept within 0.05.
    EXPECT_NEAR(static_cast<double>(picture.width()) / picture.height(), 4.0 / 3.0, 0.05);
    // Top must lie between 10 and 60 pixels, leaving room for the title without a large gap.
    EXPECT_GT(picture.top(), 10);
    EXPECT_LT(picture.top(), 60);
    // The detection region's frame.
    EXPECT_GT(red, 100);
    // The title above the picture: dark text pixels on white.
    int text = 0;
    // Only rows above the picture are scanned; grey levels below 128 count as text.
    for (int y = 0; y < picture.top(); ++y)
        for (int x = 0; x < page.width(); ++x) text += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(text, 10);
}

TEST(QtCopy, CopyOfADataPointWindowPutsWhatItShowsOnTheClipboard)
{
    CQtHost host;
    PrintedDataPoint shown;
    // Zoom -1 shows each picture pixel as 2 × 2. OnInitialUpdate is repeated after the zoom
    // change, and the 50 × 40 window is smaller than the 80 × 60 zoomed picture.
    shown.view.SetZoomLevel(-1);
    shown.view.OnInitialUpdate();
    shown.view.MoveWindow(0, 0, 50, 40);
    // The clipboard is emptied first, so the image read afterwards can only come from the Copy
    // command.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(shown.view.OnCmdMsg(ID_EDIT_COPY));
    const QImage copied = QApplication::clipboard()->image();
    // The copy has the window's size, not the zoomed picture's.
    ASSERT_EQ(copied.size(), QSize(50, 40));
    EXPECT_EQ(copied.pixel(0, 0), qRgb(0x3F, 0x3F, 0x3F));
    EXPECT_EQ(copied.pixel(20, 20), qRgb(255, 0, 0));  // the region's frame at picture (10, 10), zoom 2
}

// xdg-email replaced by a script that writes its arguments next to itself and ends with a code.
struct MailStub {
    // PATH is saved before it is replaced, so the destructor can restore it.
    explicit MailStub(int exitCode, bool installed = true) : previousPath(qgetenv("PATH"))
    {
        if (installed) {
            std::ofstream script(dir / "xdg-email");
            // The script writes each argument on a line of its own into "arguments" next to it,
            // then exits with the given code.
            script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / "arguments") << "'\nexit " << exitCode << "\n";
            script.close();
            // owner_all gives the owner read, write and execute, so the script can run.
            std::filesystem::permissions(dir / "xdg-email", std::filesystem::perms::owner_all);
        }
        // PATH holds only the temporary directory, so xdg-email resolves to the stub, or to
        // nothing when it is not installed.
        qputenv("PATH", QByteArray::fromStdString(dir.path.string()));
    }
    ~MailStub() { qputenv("PATH", previousPath); }
    QStringList Arguments() const
    {
        QFile file(QString::fromStdString(dir / "arguments"));
        // No file, as when the stub was never installed or never ran, gives an empty list.
        if (!file.open(QIODevice::ReadOnly)) return {};
        // SkipEmptyParts drops the empty piece after the final newline.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    TempDir dir;
    QByteArray previousPath;
};

TEST(QtSendMail, TheFilesGoToXdgEmailAndItsFailuresAreExplained)
{
    const struct {
        const char* name;
        int exitCode;
        bool installed;
        bool sent;
        const char* failure;
    } cases[] = {
        {"a mail program took the message", 0, true, true, ""},
        {"no mail program is configured", 3, true, false, "No mail program is configured on this desktop"},
        {"a file went missing", 2, true, false, "The mail program could not take the files"},
        {"xdg-utils is not installed", 0, false, false, "xdg-email (Debian package xdg-utils) is not installed"},
    };
    CQtHost host;
    // Each case makes its own stub, so PATH is restored and the directory is fresh between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailStub stub(c.exitCode, c.installed);
        CString failure;
        // The path with a space must reach the script as one argument: "$@" keeps it whole, so it
        // arrives as one line.
        EXPECT_EQ(host.SendMail({"/runs/R1.run", "/runs/Data 0001.ndp"}, failure), c.sent);
        EXPECT_NE(failure.find(c.failure), CString::npos) << failure;
        // Without the script there is no arguments file to compare.
        if (c.installed) {
            EXPECT_EQ(stub.Arguments(),
                      QStringList({"--attach", "/runs/R1.run", "--attach", "/runs/Data 0001.ndp"}));
        }
    }
}

TEST_F(QtProgram, PrintSendAndHelpCommandsFollowTheActiveWindow)
{
    ASSERT_TRUE(app.InitInstance());
    app.m_StoreDataPoints = false;
    CAcquisitionParams params = PrintedDataPoint::Params();
    // processEvents lets the new data point window become the active one before the commands are
    // queried.
    app.GetActiveRunDoc()->AddDataPoint(std::make_unique<CDataPointDoc>(params));
    QCoreApplication::processEvents();
    // Each query goes through the main frame, so it follows whichever window is active.
    auto state = [this](UINT id) { return Frame().QueryCommand(id).m_bEnabled; };
    ASSERT_TRUE(DynamicDowncast<CDataPointView>(Frame().GetActiveFrame()->GetActiveView()));
    EXPECT_TRUE(state(ID_FILE_PRINT));
    EXPECT_TRUE(state(ID_FILE_PRINT_PREVIEW));
    EXPECT_TRUE(state(ID_FILE_PRINT_SETUP));
    EXPECT_TRUE(state(ID_EDIT_COPY));
    EXPECT_TRUE(state(ID_HELP_FINDER));
    EXPECT_TRUE(state(ID_CONTEXT_HELP));
    EXPECT_FALSE(state(ID_FILE_SEND_MAIL));  // the recording run has no file yet

    // Context help: the tool bar's button and the menu command say what the status bar says.
    QToolBar* bar = Window()->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    // The menu action is found by its full text, with the ampersand and the ellipsis.
    QAction* print = MenuAction("&Print...");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->whatsThis(), "Print the active document");
    EXPECT_EQ(bar->widgetForAction(print)->whatsThis(), "Print the active document");
    // The command enters Qt's What's This mode; leaving it afterwards keeps that mode from
    // reaching the rest of the test.
    Frame().OnCmdMsg(ID_CONTEXT_HELP);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();

    Frame().OnCmdMsg(ID_HELP_FINDER);
    ASSERT_NE(host.HelpWindow(), nullptr);
    EXPECT_TRUE(host.HelpWindow()->isVisible());
    // The help window's text must contain a heading from the user guide.
    EXPECT_TRUE(host.HelpWindow()->Browser()->toPlainText().contains("Getting started"));
}

TEST(QtContextHelp, ADialogControlSaysItsPromptOrElseItsLabel)
{
    CQtHost host;
    constexpr int kHardwareAccess = 1053;
    static const DialogTemplate tmpl{142,
                                     "Settings",
                                     {200, 80},
                                     {{ControlKind::CheckBox, kHardwareAccess, "Hardware access"},
                                      {ControlKind::PushButton, static_cast<int>(ID_ZOOM_IN), "Zoom"},
                                      {ControlKind::DefPushButton, IDOK, "OK"}}};
    CDialog dialog(tmpl);
    QString checkBox, button;
    UiScript script;
    // The condition waits until DoModal's loop shows the dialog. The action then runs inside that
    // loop and reads the controls by their "control" plus id names.
    script.Step([] { return QApplication::activeModalWidget() != nullptr; },
                [&] {
                    QWidget* shown = QApplication::activeModalWidget();
                    checkBox = shown->findChild<QWidget*>(QString("control%1").arg(kHardwareAccess))->whatsThis();
                    button = shown->findChild<QWidget*>(QString("control%1").arg(ID_ZOOM_IN))->whatsThis();
                    // Clicking OK ends DoModal, so the test can go on.
                    shown->findChild<QPushButton*>(QString("control%1").arg(IDOK))->click();
                });
    dialog.DoModal();
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(checkBox, "Hardware access");
    // The check box has no prompt and so gives its label; the ID_ZOOM_IN button gives the
    // command's prompt instead.
    EXPECT_EQ(button, "Enlarge the picture");
}

TEST(UserGuide, TheHelpWindowShowsTheGuideTheReadmePointsToAndItNamesEveryMenuCommand)
{
    std::ifstream source(kSourceDir / "docs/UserGuide.md");
    const std::string guide((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(guide.empty());
    // The help window must carry the guide byte for byte.
    EXPECT_EQ(QtHelpWindow::UserGuide().toStdString(), guide);
    std::ifstream readme(kSourceDir / "README.md");
    const std::string readmeText((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    EXPECT_NE(readmeText.find("(docs/UserGuide.md)"), std::string::npos);

    const MenuResource* menu = AfxFindMenu(IDR_MAINFRAME);
    ASSERT_NE(menu, nullptr);
    // std::function lets the lambda call itself for nested popups.
    std::function<void(const std::vector<MenuItem>&)> check = [&](const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (item.IsPopup()) check(item.items);
            // Popups are searched and then skipped, as are separators and the most-recently-used
            // file entry.
            if (item.IsSeparator() || item.IsPopup() || item.id == ID_FILE_MRU_FILE1) continue;
            // The text before the tab drops the accelerator, and the ampersands are removed. For
            // example, "&Print...\tCtrl+P" becomes "Print...", then "Print".
            QString name = QString::fromLatin1(item.text.c_str()).section('\t', 0, 0).remove('&');
            // Entries starting with "About" keep their ellipsis in the lookup.
            if (name.endsWith("...") && !name.startsWith("About")) name.chop(3);
            EXPECT_NE(guide.find(name.toStdString()), std::string::npos) << name.toStdString();
        }
    };
    check(menu->items);
}

}  // namespace
