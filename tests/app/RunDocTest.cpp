// The run document in the program: directory tree, appending data points, storing, auto save, size
// limit, navigation, the picture cache and destruction.

#include "RunFixture.h"

#include "beam/BeamPath.h"
#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "framework/View.h"
#include "platform/FileSystem.h"
#include "ui/MainFrm.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class RunDocTest : public RunFixture {
protected:
    CRunDoc* ActiveRun()
    {
        CRunDoc* run = m_App.GetActiveRunDoc();
        EXPECT_NE(run, nullptr);
        return run;
    }

    // Puts data points 1..count into the run's map directly, without files.
    static void FillMap(CRunDoc& run, int count)
    {
        for (int n = 1; n <= count; ++n) {
            CDataPointDoc* dp = run.m_DataPoints.Store(n, std::make_unique<CDataPointDoc>(SmallParams()));
            dp->m_Number = static_cast<WORD>(n);
        }
        run.m_DataPointCount = static_cast<WORD>(count);
    }
};

TEST_F(RunDocTest, RunDirectoryCases)
{
    struct Case {
        std::vector<const char*> existing;  // entries of the day's directory before
        LONG number;
        const char* directory;
        const char* runFile;
    };
    const Case cases[] = {
        {{}, -1, "R01/", "R01/R1.run"},                      // first run of the day
        {{"R01", "R07"}, -1, "R08/", "R08/R8.run"},
        {{"R01", "R07.txt", "Rx", "notes"}, -1, "R02/", "R02/R2.run"},  // only "R<n>" without extension
        {{}, 10, "R10/", "R10/R0.run"},
        {{}, 12, "R12/", "R12/R2.run"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_Dir / "Morvax");
        if (!c.existing.empty()) std::filesystem::create_directories(DateDirectory());
        for (const char* name : c.existing) std::filesystem::create_directory(DateDirectory() + name);

        CString directory;
        m_App.CreateRunDirectory(directory, false, c.number);
        EXPECT_TRUE(directory.empty());  // nothing is made without create
        m_App.CreateRunDirectory(directory, true, c.number);
        EXPECT_EQ(directory, DateDirectory() + c.directory);
        EXPECT_TRUE(IsDirectory(directory));
        EXPECT_EQ(CRunDoc::GetRunFileName(directory), DateDirectory() + c.runFile);
        // Found again without creating (a fixed number), not made twice.
        CString again;
        m_App.CreateRunDirectory(again, false, c.number == -1 ? std::atoi(c.directory + 1) : c.number);
        EXPECT_EQ(again, directory);
    }
    EXPECT_TRUE(m_Host.Messages().empty());
}

// Programs recording into the same tree at once both took the next free number: making a folder
// that already existed counted as success, and two runs wrote into one folder.
TEST_F(RunDocTest, ParallelRecordingsTookTheSameRunFolder)
{
    constexpr int kPrograms = 8;
    int go[2], results[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(results), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kPrograms; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(go[1]);
            char byte;
            [[maybe_unused]] const ssize_t started = ::read(go[0], &byte, 1);  // all start at once
            CString directory;
            m_App.CreateRunDirectory(directory, true, -1);
            directory += "\n";
            [[maybe_unused]] const ssize_t written = ::write(results[1], directory.data(), directory.size());
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);  // go
    ::close(results[1]);
    for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(results[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(results[0]);

    std::set<std::string> claimed;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind(DateDirectory() + "R", 0), 0u) << line;
        EXPECT_TRUE(claimed.insert(line).second) << line << " taken twice";
    }
    EXPECT_EQ(claimed.size(), size_t{kPrograms});
}

TEST_F(RunDocTest, RunDirectoryThatCannotBeMadeIsReportedAndLeftEmpty)
{
    m_App.m_RootDirectory = m_Dir / "not/there/";
    CString directory;
    m_App.CreateRunDirectory(directory, true, -1);
    EXPECT_TRUE(directory.empty());
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    EXPECT_EQ(m_Host.Messages()[0].text.rfind("CMorvaxApp::CreateRunDirectory: " + m_Dir / "not/there/: ", 0), 0u);
}

// Every recorded data point asked for the run directory again, and each failure showed a modal
// message that held up the acquisition.
TEST_F(RunDocTest, RunDirectoryThatCannotBeMadeWasReportedOnEveryCycle)
{
    m_App.m_RootDirectory = m_Dir / "not/there/";
    CRunDoc* run = ActiveRun();
    for (int i = 0; i < 3; ++i) run->AddDataPoint(NewDataPoint());
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    const CString failure = m_Host.Messages()[0].text;
    EXPECT_EQ(failure.rfind("CMorvaxApp::CreateRunDirectory: " + m_Dir / "not/there/: ", 0), 0u);
    // The data points stay in memory and carry the reason in their messages.
    EXPECT_EQ(run->GetDataPointCount(), 3);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(run->m_DataPoints.Lookup(n)->m_Messages, failure) << n;
    EXPECT_TRUE(run->IsModified());

    // Once the directory can be made, the next save writes the run with every data point.
    m_App.m_RootDirectory = m_Dir.Directory() + "Morvax/";
    run->AddDataPoint(NewDataPoint());
    EXPECT_EQ(m_Host.Messages().size(), 1u);
    ASSERT_TRUE(run->Save());
    EXPECT_TRUE(FileExists(run->GetRunDirectory(false) + "R1.run"));
    EXPECT_TRUE(run->m_DataPoints.Lookup(4)->m_Messages.empty());
}

TEST_F(RunDocTest, ActiveRunIsFoundOrMadeWithItsWindow)
{
    EXPECT_TRUE(m_App.GetRunFormTemplate()->GetDocuments().empty());
    CRunDoc* run = ActiveRun();
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->IsActive());
    EXPECT_EQ(run->GetViewCount(), 1u);
    EXPECT_EQ(run->GetTitle(), "Unsaved experimental run");
    EXPECT_EQ(m_App.GetActiveRunDoc(), run);
    // A second run is not active while the first is.
    CDocument* second = m_App.GetRunFormTemplate()->OpenDocumentFile(nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(static_cast<CRunDoc*>(second)->IsActive());
    EXPECT_EQ(m_App.GetActiveRunDoc(), run);
    EXPECT_TRUE(m_Host.Messages().empty());
}

TEST_F(RunDocTest, FileNewOpensARunFromTheSecondOnly)
{
    m_App.OnCmdMsg(ID_FILE_NEW);  // the start-up's File New was the first
    EXPECT_EQ(m_App.GetRunFormTemplate()->GetDocumentCount(), 1u);
    m_App.OnCmdMsg(ID_FILE_NEW);
    EXPECT_EQ(m_App.GetRunFormTemplate()->GetDocumentCount(), 2u);
}

TEST_F(RunDocTest, AddingDataPointsNumbersTimesAndStoresThem)
{
    CRunDoc* run = ActiveRun();
    m_Clock.AdvanceSeconds(100);
    auto first = NewDataPoint();
    m_Clock.AdvanceSeconds(3);  // the cycle takes its time before the data point is handed over
    run->AddDataPoint(std::move(first));
    m_Clock.AdvanceSeconds(5);
    run->AddDataPoint(NewDataPoint());

    ASSERT_EQ(run->GetDataPointCount(), 2);
    CDataPointDoc* dp1 = run->m_DataPoints.Lookup(1);
    CDataPointDoc* dp2 = run->m_DataPoints.Lookup(2);
    ASSERT_NE(dp1, nullptr);
    ASSERT_NE(dp2, nullptr);
    EXPECT_EQ(dp1->m_Elapsed, CTimeSpan(0));
    EXPECT_EQ(run->m_RunStart, CTime(1700000100));
    EXPECT_EQ(dp2->m_Elapsed, CTimeSpan(8));
    EXPECT_EQ(dp2->m_Number, 2);
    EXPECT_FALSE(dp1->m_Active);
    EXPECT_TRUE(dp2->m_Active);
    EXPECT_EQ(dp2->m_pRunDoc, run);
    EXPECT_EQ(dp1->GetTitle(), "Picture 1/2   0:00:00");
    EXPECT_EQ(dp2->GetTitle(), "Picture 2/2   0:00:08   active");
    // The one data point window moved on to the newest data point, and the preview with it.
    EXPECT_EQ(dp1->GetViewCount(), 0u);
    EXPECT_EQ(dp2->GetViewCount(), 2u);

    const CString directory = DateDirectory() + "R01/";
    EXPECT_EQ(run->GetRunDirectory(false), directory);
    EXPECT_TRUE(run->m_HasData);
    EXPECT_TRUE(run->IsModified());
    EXPECT_EQ(run->GetTitle(), directory + "R1.run*");
    for (const char* name : {"Data0001.ndp", "Cell0001.TGA", "Data0002.ndp", "Cell0002.TGA"})
        EXPECT_TRUE(FileExists(directory + name)) << name;
    EXPECT_NE(dp2->m_pPreview, nullptr);
    EXPECT_TRUE(m_Host.Messages().empty());
}

TEST_F(RunDocTest, StoreCycleTwoWritesPicturesOfEveryThirdDataPoint)
{
    CRunDoc* run = ActiveRun();
    for (int i = 0; i < 9; ++i) {
        m_Clock.AdvanceSeconds(5);  // one cycle: the newest data point was looked at last
        run->AddDataPoint(NewDataPoint(2));
    }
    const CString directory = run->GetRunDirectory(false);
    for (int n = 1; n <= 9; ++n) {
        EXPECT_TRUE(FileExists(directory + Format("Data%04i.ndp", n))) << n;
        EXPECT_EQ(FileExists(directory + Format("Cell%04i.TGA", n)), n % 3 == 0) << n;
        CDataPointDoc* dp = run->m_DataPoints.Lookup(n);
        ASSERT_NE(dp, nullptr);
        EXPECT_EQ(dp->m_CellStored, n % 3 == 0);
        // The cache released the others with their previews (nothing to build them from again).
        EXPECT_EQ(dp->m_pPreview != nullptr, n % 3 == 0) << n;
    }
}

TEST_F(RunDocTest, WithStoringOffNothingIsWrittenAndTheRunHasNoData)
{
    m_App.m_StoreDataPoints = false;
    CRunDoc* run = ActiveRun();
    run->AddDataPoint(NewDataPoint());
    EXPECT_FALSE(run->m_HasData);
    EXPECT_FALSE(IsDirectory(DateDirectory()));
    EXPECT_EQ(run->GetTitle(), "Unsaved experimental run");
    CDataPointDoc* dp = run->m_DataPoints.Lookup(1);
    ASSERT_NE(dp, nullptr);
    EXPECT_NE(dp->m_pPreview, nullptr);
}

TEST_F(RunDocTest, SizeLimitCountsWholeMebibytesPerFile)
{
    CRunDoc* run = ActiveRun();
    run->AddDataPoint(NewDataPoint());
    const CString directory = run->GetRunDirectory(false);
    run->m_SizeLimit = 2;
    const uint64_t mib = 1048576;
    std::filesystem::resize_file(directory + "Data0001.ndp", mib + mib / 2);
    EXPECT_FALSE(run->IsSizeLimitReached());  // 1 + the picture file's 0
    std::filesystem::create_directory(directory + "sub");
    std::ofstream(directory + "sub/big.bin").close();
    std::filesystem::resize_file(directory + "sub/big.bin", 5 * mib);  // sub-directories do not count
    EXPECT_FALSE(run->IsSizeLimitReached());
    // A temporary that a killed save left behind counted toward the limit.
    std::ofstream(directory + ".morvax-a1B2c3").close();
    std::filesystem::resize_file(directory + ".morvax-a1B2c3", 5 * mib);
    EXPECT_FALSE(run->IsSizeLimitReached());
    std::ofstream(directory + "other.bin").close();
    std::filesystem::resize_file(directory + "other.bin", mib - 1);
    EXPECT_FALSE(run->IsSizeLimitReached());
    std::filesystem::resize_file(directory + "other.bin", mib);
    EXPECT_TRUE(run->IsSizeLimitReached());

    int destroyed = 0;
    run->AddDataPoint(std::make_unique<CountedDataPoint>(SmallParams(), &destroyed));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(run->GetDataPointCount(), 1);
    EXPECT_EQ(m_Host.MessageTexts(), std::vector<CString>{"Run size limit exceeded"});
}

TEST_F(RunDocTest, AutoSaveAfterTheIntervalInWholeMinutes)
{
    CRunDoc* run = ActiveRun();
    run->AddDataPoint(NewDataPoint());
    const CString runFile = run->GetRunDirectory(false) + "R1.run";
    m_App.m_AutoSaveInterval = 10;
    m_Clock.AdvanceSeconds(599);
    m_App.OnIdle(0);
    EXPECT_FALSE(FileExists(runFile));
    m_Clock.AdvanceSeconds(1);
    m_App.OnIdle(0);
    EXPECT_TRUE(FileExists(runFile));
    EXPECT_TRUE(FileExists(run->GetRunDirectory(false) + "Params.dat"));
    EXPECT_FALSE(run->IsModified());
    EXPECT_EQ(run->m_LastSave, CTime::GetCurrentTime());
    EXPECT_EQ(run->GetTitle(), runFile);

    // A later change (a message of a data point) shows in the title at once.
    run->m_DataPoints.Lookup(1)->AddMessage("focus moved\r\n");
    EXPECT_EQ(run->GetTitle(), runFile + "*");
}

TEST_F(RunDocTest, TheNextIdleWorkIsTheAutoSaveSecondWhileThereIsSomethingToSave)
{
    EXPECT_EQ(m_App.GetNextIdleTime(), CWinApp::kNoIdleWork);  // nothing to save, nothing timed
    CRunDoc* run = ActiveRun();
    run->AddDataPoint(NewDataPoint());
    m_App.m_AutoSaveInterval = 10;
    EXPECT_EQ(m_App.GetNextIdleTime(), (uint64_t{run->m_LastSave.GetTime()} + 600) * 1000);
    m_Clock.AdvanceSeconds(600);
    m_App.OnIdle(0);
    EXPECT_FALSE(run->IsModified());
    EXPECT_EQ(m_App.GetNextIdleTime(), CWinApp::kNoIdleWork);
}

TEST_F(RunDocTest, FilePromptsStartInTheDataTreeThenWhereTheUserWent)
{
    const CString dataPath = m_Dir.Directory() + "Morvax/Data/";
    // Save of a run never saved: its own run file when it has a directory, else the data directory.
    CRunDoc* active = ActiveRun();
    active->AddDataPoint(NewDataPoint());
    CDocTemplate* runs = m_App.GetRunFormTemplate();
    CDocument* other = runs->OpenDocumentFile(nullptr);
    ASSERT_NE(other, nullptr);
    active->OnCmdMsg(ID_FILE_SAVE);
    other->OnCmdMsg(ID_FILE_SAVE);
    EXPECT_EQ(m_Host.OfferedFileNames(), (std::vector<CString>{DateDirectory() + "R01/R1.run", dataPath}));

    // Open starts in the data directory, then in the folder of the file last opened or saved.
    m_Host.Clear();
    m_App.OnCmdMsg(ID_FILE_OPEN);
    m_Host.QueueFileName(m_Dir.Directory() + "elsewhere/R2.run");
    other->OnCmdMsg(ID_FILE_SAVE);
    m_App.OnCmdMsg(ID_FILE_OPEN);
    EXPECT_EQ(m_Host.OfferedFileNames(), (std::vector<CString>{dataPath, dataPath, m_Dir.Directory() + "elsewhere/"}));
}

TEST_F(RunDocTest, AutoSaveIntervalZeroNeverSavesButDestructionDoes)
{
    m_App.m_AutoSaveInterval = 0;
    CRunDoc* run = ActiveRun();
    run->AddDataPoint(NewDataPoint());
    const CString runFile = run->GetRunDirectory(false) + "R1.run";
    m_Clock.AdvanceSeconds(100000);
    m_App.OnIdle(0);
    EXPECT_FALSE(FileExists(runFile));
    run->OnCloseDocument();
    EXPECT_TRUE(FileExists(runFile));
}

TEST_F(RunDocTest, FailedSaveIsReportedKeepsTheRunModifiedAndRetriesAtTheNextInterval)
{
    CRunDoc* run = ActiveRun();
    run->AddDataPoint(NewDataPoint());
    const CString directory = run->GetRunDirectory(false);
    std::filesystem::create_directory(directory + "R1.run");  // a directory where the file belongs
    m_App.m_AutoSaveInterval = 1;
    m_Clock.AdvanceSeconds(60);
    m_App.OnIdle(0);
    m_App.OnIdle(0);  // not again before the next interval
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    EXPECT_EQ(m_Host.Messages()[0].text.rfind("CRunDoc::Save: " + directory + "R1.run: ", 0), 0u);
    EXPECT_TRUE(run->IsModified());
    EXPECT_EQ(run->GetDataPointCount(), 1);
    std::filesystem::remove(directory + "R1.run");
    m_Clock.AdvanceSeconds(60);
    m_App.OnIdle(0);
    EXPECT_FALSE(run->IsModified());
    EXPECT_TRUE(FileExists(directory + "R1.run"));
}

TEST_F(RunDocTest, DestructionSavesTheActiveRunAndDestroysEveryDataPointOnce)
{
    CRunDoc* run = ActiveRun();
    int destroyed = 0;
    for (int i = 0; i < 3; ++i) run->AddDataPoint(std::make_unique<CountedDataPoint>(SmallParams(), &destroyed));
    run->OpenDataPointWindow(1);  // a second data point window
    const CString runFile = run->GetRunDirectory(false) + "R1.run";
    auto* mainFrame = DynamicDowncast<CMainFrame>(m_App.m_pMainWnd);
    ASSERT_NE(mainFrame, nullptr);
    EXPECT_EQ(mainFrame->GetChildFrames().size(), 4u);  // run form, two data point windows and the preview

    run->OnCloseDocument();
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(FileExists(runFile));
    EXPECT_TRUE(mainFrame->GetChildFrames().empty());
    // The next new run takes the active-run token.
    auto* next = static_cast<CRunDoc*>(m_App.GetRunFormTemplate()->OpenDocumentFile(nullptr));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsActive());
}

// A recording killed after its last save left data points on disk that no opening of the run
// showed; a run killed before its first save had no run file and could not be opened at all.
TEST_F(RunDocTest, DataPointsStoredAfterTheLastSaveWereLostWithTheRun)
{
    CRunDoc* run = ActiveRun();
    for (int i = 0; i < 2; ++i) run->AddDataPoint(NewDataPoint());
    ASSERT_TRUE(run->Save());
    for (int i = 0; i < 3; ++i) run->AddDataPoint(NewDataPoint());
    const CString runFile = run->GetRunDirectory(false) + "R1.run";
    const CTime start = run->m_RunStart;

    // As a killed recording leaves it: the last save's run file, or none.
    for (bool withRunFile : {true, false}) {
        SCOPED_TRACE(withRunFile ? "run file of the last save" : "no run file");
        if (!withRunFile) std::filesystem::remove(runFile);
        CRunDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(runFile));
        EXPECT_FALSE(opened.IsActive());
        EXPECT_EQ(opened.GetDataPointCount(), 5);
        EXPECT_EQ(opened.m_RunStart, start);
        EXPECT_EQ(opened.m_RunNumber, withRunFile ? -1 : 1);
        for (int n = 1; n <= 5; ++n) {
            CDataPointDoc* dp = nullptr;
            EXPECT_TRUE(opened.GetDataPoint(n, dp)) << n;
        }
    }
    EXPECT_TRUE(m_Host.Messages().empty()) << m_Host.MessageTexts()[0];
}

// A laser path edited on an earlier data point during a recording marked that data point's window
// as a document of its own ("Save changes to Picture 1/2 ...?", Yes offered a Save As), and the
// edit reached the disk only with the next auto save.
TEST_F(RunDocTest, AnEditOfAnEarlierDataPointAskedForItsOwnSaveAndWaitedForTheAutoSave)
{
    CRunDoc* run = ActiveRun();
    for (int i = 0; i < 2; ++i) run->AddDataPoint(NewDataPoint());
    CDataPointDoc* first = run->m_DataPoints.Lookup(1);
    first->AddLaserFocus(3000, 2000, 1, 0);
    m_Host.QueueDialog().Text(1000, "moved the focus").Press(IDOK);
    first->EditComment();
    EXPECT_TRUE(run->IsModified());
    EXPECT_TRUE(first->SaveModified());
    EXPECT_TRUE(m_Host.Messages().empty());

    run->AddDataPoint(NewDataPoint());  // the next cycle
    const CString runFile = run->GetRunDirectory(false) + "R1.run";
    CRunDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(runFile));
    CDataPointDoc* saved = opened.m_DataPoints.Lookup(1);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_Comment, "moved the focus");
    ASSERT_NE(saved->m_pLaserPath, nullptr);
    EXPECT_EQ(saved->m_pLaserPath->GetCount(), 1u);
    EXPECT_FALSE(first->IsModified());
}

TEST_F(RunDocTest, ClosingTheActiveRunAsksNothingAndAnOpenedRunAsksAboutItsChanges)
{
    CRunDoc* run = ActiveRun();
    run->AddDataPoint(NewDataPoint());
    ASSERT_TRUE(run->IsModified());
    EXPECT_TRUE(run->SaveModified());
    EXPECT_TRUE(m_Host.Messages().empty());
    ASSERT_TRUE(run->Save());

    CRunDoc* opened = static_cast<CRunDoc*>(
        m_App.GetRunFormTemplate()->OpenDocumentFile((run->GetRunDirectory(false) + "R1.run").c_str()));
    ASSERT_NE(opened, nullptr);
    m_Host.QueueMessageBoxAnswer(IDCANCEL);
    m_Host.QueueDialog().Text(1000, "later note").Press(IDOK);
    opened->m_DataPoints.Lookup(1)->EditComment();
    EXPECT_TRUE(opened->IsModified());
    EXPECT_FALSE(opened->SaveModified());
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    EXPECT_EQ(m_Host.Messages()[0].text.rfind("Save changes to ", 0), 0u);
}

TEST_F(RunDocTest, CacheLimitReleasesTheLongestUnusedPictures)
{
    CRunDoc* run = ActiveRun();
    FillMap(*run, 5);
    const uint32_t access[] = {50, 20, 30, 40, 10};  // data points 1..5
    for (int n = 1; n <= 5; ++n) run->m_DataPoints.Lookup(n)->m_LastAccess = CTime(access[n - 1]);
    run->m_DataPoints.Lookup(5)->ReleaseImages();  // no picture: not counted, not chosen

    m_App.m_ImageCacheSize = 2;
    run->m_DataPoints.EnforceCacheLimit();
    const bool kept[] = {true, false, false, true, false};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(run->m_DataPoints.Lookup(n)->HasCellImage(), kept[n - 1]) << n;
}

// Access times are whole seconds, so ties are common while stepping: the one met last in number
// order goes, not the first.
TEST_F(RunDocTest, CacheLimitReleasedTheLowerNumberOnEqualAccessTimes)
{
    CRunDoc* run = ActiveRun();
    FillMap(*run, 4);
    for (int n = 1; n <= 4; ++n) run->m_DataPoints.Lookup(n)->m_LastAccess = CTime(20);

    m_App.m_ImageCacheSize = 2;
    run->m_DataPoints.EnforceCacheLimit();
    const bool kept[] = {true, true, false, false};
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(run->m_DataPoints.Lookup(n)->HasCellImage(), kept[n - 1]) << n;

    // A limit below 1 counts as 1.
    m_App.m_ImageCacheSize = 0;
    run->m_DataPoints.EnforceCacheLimit();
    EXPECT_TRUE(run->m_DataPoints.Lookup(1)->HasCellImage());
    EXPECT_FALSE(run->m_DataPoints.Lookup(2)->HasCellImage());
}

TEST_F(RunDocTest, NewDataPointKeepsItsPicturesUntilTheyAreWrittenEvenWhenTheClockStepsBack)
{
    CRunDoc* run = ActiveRun();
    run->AddDataPoint(NewDataPoint());
    run->m_DataPoints.Lookup(1)->m_LastAccess = CTime(1800000000);
    run->AddDataPoint(NewDataPoint());  // older access time than data point 1
    EXPECT_TRUE(FileExists(run->GetRunDirectory(false) + "Cell0002.TGA"));
}

TEST_F(RunDocTest, FindDataPointWithPicturesTurnsAtBothEndsAndEndsAtTheStart)
{
    CRunDoc* run = ActiveRun();
    FillMap(*run, 6);
    for (int n = 1; n <= 6; ++n) {
        CDataPointDoc* dp = run->m_DataPoints.Lookup(n);
        dp->ReleaseImages();
        dp->m_CellStored = n == 2 || n == 5;
    }
    struct Case {
        int start, step, found;
    };
    const Case cases[] = {{2, 1, 5}, {5, 1, 5}, {5, -1, 2}, {1, 10, 5}, {6, 0, 5}, {0, -3, 2}, {2, 0, 2}, {4, -1, 2}};
    for (const Case& c : cases) EXPECT_EQ(run->FindDataPointWithPictures(c.start, c.step), c.found) << c.start << c.step;

    run->m_DataPoints.Lookup(2)->m_CellStored = false;
    run->m_DataPoints.Lookup(5)->m_CellStored = false;
    EXPECT_EQ(run->FindDataPointWithPictures(3, 1), 3);
    EXPECT_EQ(run->FindDataPointWithPictures(3, -2), 3);
    run->m_DataPoints.Lookup(4)->m_pCell = std::make_unique<CImage>(6, 4, true, 16);  // in memory counts
    EXPECT_EQ(run->FindDataPointWithPictures(5, 1), 4);
}

TEST_F(RunDocTest, ShowDataPointMovesTheWindowOrOpensOne)
{
    CRunDoc* run = ActiveRun();
    FillMap(*run, 3);
    run->ShowDataPoint(2);
    EXPECT_EQ(run->m_CurrentDataPoint, 2);
    EXPECT_EQ(run->m_DataPoints.Lookup(2)->GetViewCount(), 1u);
    run->ShowDataPoint(3);
    EXPECT_EQ(run->m_DataPoints.Lookup(2)->GetViewCount(), 0u);
    EXPECT_EQ(run->m_DataPoints.Lookup(3)->GetViewCount(), 1u);
    EXPECT_EQ(run->m_DataPoints.Lookup(3)->GetTitle(), "Picture 3/3   0:00:00");
    run->ShowDataPoint(4);  // beyond the run: nothing
    EXPECT_EQ(run->m_CurrentDataPoint, 3);
    // The window was closed: a new one opens.
    for (CView* view : run->m_DataPoints.Lookup(3)->GetViews()) view->GetParentFrame()->DestroyWindow();
    run->ShowDataPoint(1);
    EXPECT_EQ(run->m_DataPoints.Lookup(1)->GetViewCount(), 1u);
    EXPECT_EQ(run->GetDataPointCount(), 3);  // data points stay in the map without windows
    EXPECT_NE(run->m_DataPoints.Lookup(3), nullptr);
}

TEST(RunAtProgramEnd, SavedWhileItsWindowsAreStillOpenAndEachDataPointDestroyedOnce)
{
    TempDir dir;
    ScopedEnvironment home("HOME", dir.path.string());
    ScopedWorkingDirectory cwd(dir);
    VirtualClock clock;
    ScopedClock useClock(clock);
    CScriptedHost host;
    int destroyed = 0;
    CString runFile;
    {
        CMorvaxApp app;
        ASSERT_TRUE(app.InitInstance());
        CRunDoc* run = app.GetActiveRunDoc();
        for (int i = 0; i < 2; ++i)
            run->AddDataPoint(std::make_unique<CountedDataPoint>(RunFixture::SmallParams(), &destroyed));
        run->OpenDataPointWindow(1);
        runFile = run->GetRunDirectory(false) + "R1.run";
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(FileExists(runFile));
    EXPECT_TRUE(host.Messages().empty());
}

}  // namespace
