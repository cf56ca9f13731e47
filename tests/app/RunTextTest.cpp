// The run's text window and its exports: the comment text and the laser path table, byte for byte.

#include "datapoint/DataPointDocBytes.h"
#include "RunFixture.h"
#include "ui/MainFrm.h"

#include "framework/Archive.h"
#include "framework/Dialog.h"
#include "framework/View.h"
#include "platform/FileSystem.h"
#include "resource/Resource.h"

#include <filesystem>
#include <fstream>

namespace {

// Tests here fill the active run's data point map directly through Add, then compare the texts the
// run builds, shows and writes against exact strings.
class RunTextTest : public RunFixture {
protected:
    // The base RunFixture constructor has already run InitInstance, so the active run exists when
    // this reference is bound.
    RunTextTest() : m_Run(*m_App.GetActiveRunDoc()) {}

    // Data point n with elapsed time, comment and messages, in the run's map.
    CDataPointDoc& Add(int n, int64_t elapsed, const char* comment = "", const char* messages = "")
    {
        // The new data point is handed to the run's map under key n; the returned pointer is what
        // the test then fills in.
        CDataPointDoc* dp = m_Run.m_DataPoints.Store(n, std::make_unique<CDataPointDoc>());
        dp->m_Number = static_cast<WORD>(n);
        dp->m_Elapsed = CTimeSpan(elapsed);
        dp->m_Comment = comment;
        dp->m_Messages = messages;
        // The count only ever grows to the largest number added, so adding 1, 2 and then 4 gives a
        // count of 4, which the "Picture n/4" headers rely on.
        m_Run.m_DataPointCount = std::max<WORD>(m_Run.m_DataPointCount, static_cast<WORD>(n));
        return *dp;
    }

    // A readable marker replaces a null view, so a missing text window fails the comparison
    // instead of crashing the test.
    CString TextWindow()
    {
        CEditView* view = m_Run.GetTextView();
        return view ? view->GetWindowText() : CString("no text window");
    }

    CRunDoc& m_Run;
};

TEST_F(RunTextTest, PathTableWithoutAnyLaserPath)
{
    Add(1, 0);
    Add(2, 5);
    // 3725 s is 1 h 2 min 5 s; the table prints the raw seconds, while the comment text below
    // shows it as 1:02:05.
    Add(4, 3725);  // data point 3 is not in memory: not listed
    m_Run.m_DataPointCount = 4;
    // With no laser path anywhere the header has no focus columns, and each line ends with BeamOn
    // 0 and a trailing space.
    EXPECT_EQ(m_Run.BuildPathTable(), "PictureNr Time BeamOn\r\n1 0 0 \r\n2 5 0 \r\n4 3725 0 \r\n");
}

TEST_F(RunTextTest, PathTableListsEveryFocusNumberUpToTheLargestAndFillsTheMissingOnes)
{
    CDataPointDoc& first = Add(1, 0);
    first.m_pLaserPath = std::make_unique<CBeamPath>();
    first.m_pLaserPath->AddStop(MakeFocus({10000, 20000}, false));
    first.m_pLaserPath->AddStop(MakeFocus({30000, 40000}, true));
    first.m_pLaserPath->m_BeamOn = true;

    CDataPointDoc& second = Add(2, 65);
    second.m_pLaserPath = std::make_unique<CBeamPath>();
    second.m_pLaserPath->AddStop(MakeFocus({0, 0}, false));
    second.m_pLaserPath->AddStop(MakeFocus({-1500, 7}, false));
    // Focus 1 is removed so that the path keeps only focus 2, leaving a gap the table must fill;
    // the test deletes the removed focus itself once Remove succeeds.
    CDataPointObject* focusOne = second.m_pLaserPath->FindByNumber(1);
    ASSERT_TRUE(second.m_pLaserPath->Remove(focusOne));
    delete focusOne;

    Add(3, 70);  // no laser path

    // Coordinates are printed divided by 1000 with three decimals (10000 → 10.000, -1500 → -1.500,
    // 7 → 0.007); the missing focus 1 and the path-less data point 3 get "0.0" in all seven
    // columns of each focus.
    EXPECT_EQ(m_Run.BuildPathTable(),
              "PictureNr Time BeamOn X1 Y1 l1 C1 A1 ASX1 ASY1 X2 Y2 l2 C2 A2 ASX2 ASY2\r\n"
              "1 0 1  10.000 20.000 2.500 3.000 1.250 4.000 -5.000 30.000 40.000 2.500 3.000 1.250 4.000 -5.000\r\n"
              "2 65 0  0.0 0.0 0.0 0.0 0.0 0.0 0.0 -1.500 0.007 2.500 3.000 1.250 4.000 -5.000\r\n"
              "3 70 0  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\r\n");
}

TEST_F(RunTextTest, CommentTextByFlags)
{
    Add(1, 0, "", "Out of disk space");
    Add(2, 65, "turning", "");
    Add(3, 70);
    // An active data point gets "   active" after its time in the header line.
    Add(4, 3725, "fast", "Advance 3.0 bigger than allowed (2.0)").m_Active = true;
    struct Case {
        bool comments, messages;
        const char* text;
    };
    // Within an entry the messages come before the comment; data point 3, with neither, never
    // appears.
    const Case cases[] = {
        {true, true,
         "Picture 1/4   0:00:00\r\nOut of disk space\r\n\r\n"
         "Picture 2/4   0:01:05\r\nturning\r\n\r\n"
         "Picture 4/4   1:02:05   active\r\nAdvance 3.0 bigger than allowed (2.0)\r\nfast\r\n\r\n"},
        {true, false, "Picture 2/4   0:01:05\r\nturning\r\n\r\nPicture 4/4   1:02:05   active\r\nfast\r\n\r\n"},
        // A data point with a comment but no messages is not listed with messages only.
        {false, true,
         "Picture 1/4   0:00:00\r\nOut of disk space\r\n\r\n"
         "Picture 4/4   1:02:05   active\r\nAdvance 3.0 bigger than allowed (2.0)\r\n\r\n"},
        {false, false, ""},
    };
    // Each flag pair is checked against the same four data points, so the cases differ only in
    // which parts are selected.
    for (const Case& c : cases) EXPECT_EQ(m_Run.BuildCommentText(c.comments, c.messages), c.text);
}

TEST_F(RunTextTest, ViewCommandsToggleTheirFlagsAndShowTheTextInOneReadOnlyWindow)
{
    Add(1, 0, "note", "msg");
    EXPECT_EQ(m_Run.QueryCommand(ID_VIEW_COMMENT).m_nCheck, 1);
    EXPECT_EQ(m_Run.QueryCommand(ID_VIEW_MESSAGE).m_nCheck, 1);

    // The command toggles the flag, and it stays enabled while unchecked.
    m_Run.OnCmdMsg(ID_VIEW_MESSAGE);  // messages off: comments only
    EXPECT_FALSE(m_Run.m_MessagesVisible);
    EXPECT_EQ(m_Run.QueryCommand(ID_VIEW_MESSAGE).m_nCheck, 0);
    EXPECT_TRUE(m_Run.QueryCommand(ID_VIEW_MESSAGE).m_bEnabled);
    EXPECT_EQ(TextWindow(), "Picture 1/1   0:00:00\r\nnote\r\n\r\n");
    CEditView* view = m_Run.GetTextView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsReadOnly());

    // Both off: the comments are switched on again.
    m_Run.OnCmdMsg(ID_VIEW_COMMENT);
    EXPECT_TRUE(m_Run.m_CommentsVisible);
    EXPECT_FALSE(m_Run.m_MessagesVisible);
    EXPECT_EQ(TextWindow(), "Picture 1/1   0:00:00\r\nnote\r\n\r\n");

    // The laser path table replaces the comment text in the same window.
    m_Run.OnCmdMsg(ID_VIEW_LASER_PATH);
    EXPECT_EQ(TextWindow(), "PictureNr Time BeamOn\r\n1 0 0 \r\n");
    EXPECT_TRUE(m_Run.QueryCommand(ID_VIEW_LASER_PATH).m_bEnabled);

    // Exactly one edit view after three view commands shows the window was reused rather than
    // opened again.
    size_t textViews = 0;
    for (CView* v : m_Run.GetViews())
        if (DynamicDowncast<CEditView>(v)) ++textViews;
    EXPECT_EQ(textViews, 1u);
}

TEST_F(RunTextTest, DataPointCommentsAndMessagesRefreshTheTextWindow)
{
    // Both flags start off so the test can see that editing a comment and adding a message each
    // switch their own flag on.
    m_Run.m_CommentsVisible = false;
    m_Run.m_MessagesVisible = false;
    m_Run.AddDataPoint(NewDataPoint());
    CDataPointDoc* dp = m_Run.m_DataPoints.Lookup(1);
    ASSERT_NE(dp, nullptr);

    // The dialog is queued before EditComment opens it; control 1000 receives the text and OK is
    // pressed.
    m_Host.QueueDialog().Text(1000, "branching").Press(IDOK);
    dp->EditComment();
    EXPECT_TRUE(m_Run.m_CommentsVisible);
    EXPECT_FALSE(m_Run.m_MessagesVisible);
    // AddDataPoint on the active run makes the data point active, hence the "active" tag.
    EXPECT_EQ(TextWindow(), "Picture 1/1   0:00:00   active\r\nbranching\r\n\r\n");

    dp->AddMessage("Out of disk space");
    EXPECT_TRUE(m_Run.m_MessagesVisible);
    EXPECT_EQ(TextWindow(), "Picture 1/1   0:00:00   active\r\nOut of disk space\r\nbranching\r\n\r\n");
}

TEST_F(RunTextTest, ExportsWriteTheTextsIntoTheRunDirectoryWithOneCarriageReturnPerLine)
{
    m_Run.AddDataPoint(NewDataPoint());
    m_Run.m_DataPoints.Lookup(1)->m_Comment = "c";
    const CString directory = m_Run.GetRunDirectory(false);

    EXPECT_EQ(m_Run.QueryCommand(ID_EXPORT_LASER_PATH).m_bEnabled, true);
    m_Run.OnCmdMsg(ID_EXPORT_LASER_PATH);
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadWholeFile(directory + "Path.txt", bytes));
    const CString path = "PictureNr Time BeamOn\r\n1 0 0 \r\n";
    // The bytes are compared, not text, so a line ending written as CR CR LF would fail here.
    EXPECT_EQ(bytes, std::vector<BYTE>(path.begin(), path.end()));
    // The user sees which file was written.
    CStatusBar& statusBar = static_cast<CMainFrame*>(m_App.m_pMainWnd)->GetStatusBar();
    // The lambda rereads the message pane on each call, so it sees the text left by the latest
    // export.
    auto message = [&] { return statusBar.GetPaneText(statusBar.CommandToIndex(ID_INDICATOR_MESSAGE)); };
    // rfind with position 0 returning 0 checks that the pane text starts with this prefix.
    EXPECT_EQ(message().rfind("Laser path table written to " + directory + "Path.txt", 0), 0u) << message();
    m_Run.OnCmdMsg(ID_EXPORT_COMMENT);
    EXPECT_EQ(message().rfind("Comments written to " + directory + "Comment.txt", 0), 0u) << message();

    EXPECT_EQ(m_Run.ExportComment(), directory + "Comment.txt");
    ASSERT_TRUE(ReadWholeFile(directory + "Comment.txt", bytes));
    const CString comment = "Picture 1/1   0:00:00   active\r\nc\r\n\r\n";
    EXPECT_EQ(bytes, std::vector<BYTE>(comment.begin(), comment.end()));
    EXPECT_TRUE(m_Host.Messages().empty());
}

// A path may claim focus number 32767 while holding no focus: a small run made a table of
// gigabytes, in memory and on disk.
TEST_F(RunTextTest, APathClaimingManyFociMadeATableOfGigabytes)
{
    // 300 data points, each with an empty path claiming last number 32767; the table would need a
    // header plus 300 lines, the 301 in the message.
    for (int n = 1; n <= 300; ++n) {
        CDataPointDoc& dp = Add(n, n);
        dp.m_pLaserPath = std::make_unique<CBeamPath>();
        dp.m_pLaserPath->m_LastNumber = 32767;
    }
    // Asked with true, the directory must come back non-empty, so the refusal below cannot come
    // from a missing directory.
    const CString directory = m_Run.GetRunDirectory(true);
    ASSERT_FALSE(directory.empty());
    m_Host.Clear();
    // An empty return means nothing was written, and exactly one message names the run file and
    // the size limit.
    EXPECT_EQ(m_Run.ExportPath(), "");
    EXPECT_FALSE(FileExists(directory + "Path.txt"));
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    EXPECT_EQ(m_Host.Messages()[0].text,
              "CRunDoc::ExportPath: " + directory + "R1.run: the laser paths claim 32767 laser foci; the table of 301 "
              "lines would take more than 256 MB");

    // The window refuses it the same way and shows nothing.
    m_Host.Clear();
    m_Run.OnCmdMsg(ID_VIEW_LASER_PATH);
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    EXPECT_EQ(m_Host.Messages()[0].text.rfind("CRunDoc::ViewLaserPath: ", 0), 0u);
}

// A path whose last number is below one of its own focus numbers comes only from a damaged record.
TEST_F(RunTextTest, APathWithAFocusAboveItsLastNumberWasRead)
{
    CBeamPath path;
    path.AddStop(MakeFocus({1000, 2000}, false));
    path.AddStop(MakeFocus({3000, 4000}, false));
    // The second stop's number is above this last number of 1, which is the inconsistency the
    // reader must reject.
    path.m_LastNumber = 1;
    CArchive out;
    path.Serialize(out);
    CArchive in(out.GetBuffer());
    CBeamPath read;
    // Reading the damaged record throws instead of building a path whose table columns would not
    // cover its own foci.
    EXPECT_THROW(read.Serialize(in), CArchiveException);
}

TEST_F(RunTextTest, ExportWithoutRunDirectoryWritesNothingAndAFailedOneIsReported)
{
    m_App.m_StoreDataPoints = false;
    m_Run.AddDataPoint(NewDataPoint());
    m_App.m_RootDirectory = m_Dir / "blocked/";
    // A plain file named like the root directory makes creating the run directory fail, which is
    // reported once.
    std::ofstream(m_Dir / "blocked").close();  // a file where the root directory belongs
    m_Host.Clear();
    EXPECT_EQ(m_Run.ExportPath(), "");
    EXPECT_EQ(m_Host.Messages().size(), 1u);  // the directory that cannot be made

    // With the root pointed back to a usable place, the run directory can be made for the second
    // half.
    m_App.m_RootDirectory = m_Dir.Directory() + "Morvax/";
    const CString directory = m_Run.GetRunDirectory(true);
    ASSERT_FALSE(directory.empty());
    // A directory named Comment.txt makes the file write fail; the message must start with the
    // function and that file's path.
    std::filesystem::create_directory(directory + "Comment.txt");
    m_Host.Clear();
    EXPECT_EQ(m_Run.ExportComment(), "");
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    EXPECT_EQ(m_Host.Messages()[0].text.rfind("CRunDoc::ExportComment: " + directory + "Comment.txt: ", 0), 0u);
}

}  // namespace
