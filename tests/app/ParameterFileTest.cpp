#include "acquisition/Acquisition.h"
#include "app/Morvax.h"
#include "beam/BeamGuiding.h"
#include "framework/ScriptedHost.h"
#include "guiding/Guiding.h"
#include "platform/FileSystem.h"
#include "support/RecordBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::vector<BYTE> ReadAll(const std::string& path)
{
    std::vector<BYTE> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return bytes;
}

// The parameter file of a program that ran once with nothing changed, laid out item by item.
RecordBytes DefaultParameterFile(const std::string& root)
{
    RecordBytes b;
    // 1. acquisition: test picture name, force flag, the 22 acquisition parameters
    b.String(root + "Data/test1.bmp").YesNo(false);
    for (int32_t v : {1, 0, 277, 277, 100, 1, 1, 5, 1060, 2, 10, 1, 1590, 1000, 300, 0, 1, 1, 0, 0, 1000, 10, 500})
        b.Long(v);
    // 2. beam guiding: sinus sweep, sampling frequency, off voltages DAC0 and DAC2, wobble X and Y,
    // hop time, overlap, scan speed, continuous wiggle with frequencies DAC0, DAC2, DAC1, DAC3 and
    // amplitudes DAC0..DAC3, decaying wiggle likewise, decay time, fixpoint hop, resting time, voltages
    b.YesNo(false).Double(100000).Double(-5).Double(-5).Double(100).Double(100).Double(1).Double(3000).Double(100000);
    b.YesNo(false).Double(300).Double(300).Double(60).Double(60).Double(3).Double(1).Double(3).Double(1);
    b.YesNo(false).Double(300).Double(300).Double(60).Double(60).Double(3).Double(1).Double(3).Double(1);
    b.Double(100).Long(0).Long(0).Long(100).Float(5).Float(5).Float(5).Float(5);
    // 3. guiding
    b.YesNo(true).YesNo(true);
    for (int32_t v : {2, 10000, 3, 0, 1000, 10, 4, 4, 0, 10000, 0, 2, 0, 2, 100, 8, 0}) b.Long(v);
    // 4. laser focus template: direction X, Y, dwell, position X, Y, size X, Y, speed, range, degree
    for (int32_t v : {1, 0, 200, 0, 0, 1, 1, 1, 0, 5}) b.Long(v);
    // 5.-16.
    b.YesNo(false).YesNo(true).String("Data/").Long(1).Long(1000).Long(1000).Long(10).Long(1).Long(0).Long(10);
    b.String(root).Long(10).Long(10);
    return b;
}

class ParameterFileTest : public ::testing::Test {
protected:
    ParameterFileTest() : m_Cwd(m_Dir) {}

    TempDir m_Dir;
    ScopedWorkingDirectory m_Cwd;
    ScopedEnvironment m_Home{"HOME", "/home/lab"};
    CScriptedHost m_Host;
};

TEST_F(ParameterFileTest, DefaultFileHasTheSixteenItemsInOrder)
{
    CMorvaxApp app;
    EXPECT_EQ(app.GetParameterFilePath(), m_Dir / "Params.dat");
    ASSERT_TRUE(app.SaveParameters(app.GetParameterFilePath()));
    EXPECT_EQ(ReadAll(m_Dir / "Params.dat"), DefaultParameterFile("/home/lab/Morvax/").Get());
}

TEST_F(ParameterFileTest, ChangedSettingsSurviveARoundTrip)
{
    {
        CMorvaxApp app;
        app.CreateSubsystemObjects();
        app.m_ImageCacheSize = 7;
        app.m_LaserSize = CSize(1500, 2500);
        app.m_RootDirectory = "/data/lab/";
        app.m_DataDirectory = "Runs/";
        app.m_ReferenceMode = 1;
        app.m_ReferenceOffset = 3;
        app.m_AutoSaveInterval = 0;
        app.m_HardwareAccess = false;
        app.GetAcquisition()->m_Params.m_CycleTime = 60;
        app.GetAcquisition()->SetTestPictureName("/data/t.bmp");
        app.GetBeamGuiding()->m_ScanSpeed = 12345.5;
        app.GetGuiding()->m_BeamAdvance = -200;
        app.GetBeamStopTemplate().m_Dwell = 50;
        ASSERT_TRUE(app.SaveParameters("p.dat"));
    }
    CMorvaxApp app;
    ASSERT_TRUE(app.LoadParameters("p.dat"));
    EXPECT_EQ(app.m_ImageCacheSize, 7);
    EXPECT_EQ(app.m_LaserSize, CSize(1500, 2500));
    EXPECT_EQ(app.m_RootDirectory, "/data/lab/");
    EXPECT_EQ(app.m_DataDirectory, "Runs/");
    EXPECT_EQ(app.m_ReferenceMode, 1);
    EXPECT_EQ(app.m_ReferenceOffset, 3);
    EXPECT_EQ(app.m_AutoSaveInterval, 0);
    EXPECT_FALSE(app.m_HardwareAccess);
    EXPECT_EQ(app.GetAcquisition()->m_Params.m_CycleTime, 60);
    EXPECT_EQ(app.GetAcquisition()->GetTestPictureName(), "/data/t.bmp");
    EXPECT_EQ(app.GetBeamGuiding()->m_ScanSpeed, 12345.5);
    EXPECT_EQ(app.GetGuiding()->m_BeamAdvance, -200);
    EXPECT_EQ(app.GetBeamStopTemplate().m_Dwell, 50);
    EXPECT_TRUE(m_Host.Messages().empty());
}

TEST_F(ParameterFileTest, MissingFileKeepsTheSettingsSilently)
{
    CMorvaxApp app;
    app.m_ImageCacheSize = 3;
    EXPECT_FALSE(app.LoadParameters("absent.dat"));
    EXPECT_EQ(app.m_ImageCacheSize, 3);
    EXPECT_TRUE(m_Host.Messages().empty());
}

TEST_F(ParameterFileTest, ShortFileIsReportedOnceAndChangesNothing)
{
    // A file cut off inside the last item: every item before it would read fine.
    std::vector<BYTE> bytes = DefaultParameterFile("/elsewhere/").Get();
    bytes[0] = 0;  // empty test picture name...
    bytes.erase(bytes.begin() + 1, bytes.begin() + 1 + std::string("/elsewhere/Data/test1.bmp").size());
    bytes.resize(bytes.size() - 2);
    ASSERT_TRUE(WriteFileAtomically("short.dat", bytes));

    CMorvaxApp app;
    app.CreateSubsystemObjects();
    const CString name = app.GetAcquisition()->GetTestPictureName();
    app.m_RootDirectory = "/kept/";
    EXPECT_FALSE(app.LoadParameters("short.dat"));
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    EXPECT_EQ(m_Host.Messages()[0].text.rfind("CMorvaxApp::LoadParameters: short.dat: ", 0), 0u)
        << m_Host.Messages()[0].text;
    EXPECT_EQ(app.GetAcquisition()->GetTestPictureName(), name);
    EXPECT_EQ(app.m_RootDirectory, "/kept/");
}

TEST_F(ParameterFileTest, GarbageOfAnyLengthNeverCrashes)
{
    std::vector<BYTE> garbage;
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(300), size_t(5000)}) {
        garbage.assign(n, 0xFF);  // every length prefix says "huge"
        ASSERT_TRUE(WriteFileAtomically("bad.dat", garbage));
        CMorvaxApp app;
        EXPECT_FALSE(app.LoadParameters("bad.dat"));
        EXPECT_EQ(app.m_ImageCacheSize, 1);
    }
}

// A parameter file refused at start-up (damaged by an interrupted copy, or written by a newer
// version) was overwritten with defaults at exit, without a word.
TEST_F(ParameterFileTest, ARefusedParameterFileWasOverwrittenAtExit)
{
    m_Home.Set("HOME", m_Dir.path.string());
    const std::vector<BYTE> damaged(300, 0xFF);
    ASSERT_TRUE(WriteFileAtomically("Params.dat", damaged));
    {
        CMorvaxApp app;
        ASSERT_TRUE(app.InitInstance());
        const std::vector<CString> messages = m_Host.MessageTexts();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].rfind("CMorvaxApp::LoadParameters: " + m_Dir / "Params.dat: ", 0), 0u);
        EXPECT_EQ(messages[1], "CMorvaxApp::InitInstance: " + m_Dir / "Params.dat: kept as " + m_Dir / "Params.dat.refused" +
                                   "; the parameters are the defaults");
    }
    EXPECT_EQ(ReadAll(m_Dir / "Params.dat.refused"), damaged);
    EXPECT_EQ(ReadAll(m_Dir / "Params.dat"), DefaultParameterFile(m_Dir.Directory() + "Morvax/").Get());
    EXPECT_EQ(m_Host.Messages().size(), 2u);
}

// The reader never checked that the whole file was read: a good file with bytes appended (or a
// longer file of a newer layout) was taken for parameters and rewritten at exit.
TEST_F(ParameterFileTest, AFileLongerThanItsRecordWasTakenForParameters)
{
    const RecordBytes good = DefaultParameterFile("/elsewhere/");
    struct Case { const char* name; std::vector<BYTE> bytes; };
    const Case cases[] = {
        {"one byte appended", RecordBytes().Append(good).Byte(0).Get()},
        {"a second record appended", RecordBytes().Append(good).Append(good).Get()},
        {"a newer layout with one more item", RecordBytes().Append(good).Long(42).Get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileAtomically("foreign.dat", c.bytes));
        CMorvaxApp app;
        CString failure;
        EXPECT_FALSE(app.LoadParameters("foreign.dat", &failure));
        EXPECT_NE(failure.find("bytes after the end of the record"), CString::npos) << failure;
        EXPECT_EQ(app.m_RootDirectory, "/home/lab/Morvax/");
    }
    // The record itself, to its last byte, is still recognised.
    ASSERT_TRUE(WriteFileAtomically("good.dat", good.Get()));
    CMorvaxApp app;
    EXPECT_TRUE(app.LoadParameters("good.dat"));
    EXPECT_EQ(app.m_RootDirectory, "/elsewhere/");
}

// A camera window that no camera delivers was reported while the file was still being read, so a
// file refused afterwards gave two messages (and one accepted gave one naming no file).
TEST_F(ParameterFileTest, AnUndeliverableWindowWasReportedBeforeTheFileWasAccepted)
{
    RecordBytes huge;
    huge.String("/elsewhere/Data/test1.bmp").YesNo(false);
    // the acquisition parameters with a 65535 x 65535 window at binning 1
    for (int32_t v : {1, 0, 277, 277, 100, 1, 1, 5, 65535, 2, 10, 1, 65535, 1000, 300, 0, 1, 1, 0, 0, 1000, 10, 500})
        huge.Long(v);
    const std::vector<BYTE> good = DefaultParameterFile("/elsewhere/").Get();
    const size_t acquisitionBytes = RecordBytes().String("/elsewhere/Data/test1.bmp").YesNo(false).Get().size() + 23 * 4;
    std::vector<BYTE> file = huge.Get();
    file.insert(file.end(), good.begin() + acquisitionBytes, good.end());

    std::vector<BYTE> longer = file;
    longer.push_back(0);
    ASSERT_TRUE(WriteFileAtomically("huge.dat", longer));
    {
        CMorvaxApp app;
        EXPECT_FALSE(app.LoadParameters("huge.dat"));
        ASSERT_EQ(m_Host.MessageTexts().size(), 1u);
        EXPECT_NE(m_Host.MessageTexts()[0].find("bytes after the end of the record"), CString::npos);
    }
    ASSERT_TRUE(WriteFileAtomically("huge.dat", file));
    CMorvaxApp app;
    EXPECT_TRUE(app.LoadParameters("huge.dat"));
    ASSERT_EQ(m_Host.MessageTexts().size(), 2u);
    EXPECT_EQ(m_Host.MessageTexts()[1],
              "CMorvaxApp::LoadParameters: huge.dat: a 65535x65535 cell picture takes 8191 MB, more than any camera "
              "delivers (512 MB); the camera window is the default one");
    EXPECT_EQ(app.GetAcquisition()->m_Params.m_Width, CAcquisitionParams().m_Width);
}

// The shutdown reported an unwritable parameter file in a message box, which nobody answers under a
// termination signal or without a display: the program never ended.
TEST_F(ParameterFileTest, AnUnwritableParameterFileAtShutdownHungWithoutAPerson)
{
    ::setenv("HOME", m_Dir.path.c_str(), 1);
    ASSERT_TRUE(MakeDirectory(m_Dir / "Params.dat"));
    m_Host.SetUserPresent(false);
    {
        CMorvaxApp app;
        ASSERT_TRUE(app.InitInstance());
    }
    EXPECT_TRUE(m_Host.Messages().empty());
    const CString diagnostics = m_Host.DiagnosticText();
    EXPECT_NE(diagnostics.find("Unable to open file\nCMorvaxApp::SaveParameters: " + m_Dir / "Params.dat: "),
              CString::npos) << diagnostics;
    EXPECT_TRUE(m_Host.ShutdownFailed());
}

TEST_F(ParameterFileTest, UnwritableFileIsReportedAndTheProgramGoesOn)
{
    CMorvaxApp app;
    EXPECT_FALSE(app.SaveParameters(m_Dir / "missing-dir/Params.dat"));
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    EXPECT_EQ(m_Host.Messages()[0].text.rfind("CMorvaxApp::SaveParameters: ", 0), 0u);
    EXPECT_NE(m_Host.DiagnosticText().find("Unable to open file"), CString::npos);
}

}  // namespace
