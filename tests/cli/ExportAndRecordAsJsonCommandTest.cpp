/*
 * Tests the command-line tool's export-path, export-comment and inspect commands against a run
 * record that the fixture builds byte by byte, and checks the exit codes of its failures. Each
 * test gets a fresh temporary folder holding R1.run. RunCli runs the tool and returns its exit
 * status and output. The tests compare the path the tool prints, the text files it writes beside
 * the record, and parts of its JSON output. The cases show status 0 for success, 1 when a record
 * cannot be opened or read, and 2 for usage errors.
 */
#include "cli/RunCli.h"
#include "datapoint/DataPointDocBytes.h"
#include "support/TempDir.h"

#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Overwrites the file with exactly these bytes; binary mode keeps them unchanged.
void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string ReadText(const std::string& path)
{
    std::vector<BYTE> bytes;
    ReadWholeFile(path, bytes);
    // Keeps the bytes as they are, so the expected texts compare their "\r\n" line ends exactly.
    return std::string(bytes.begin(), bytes.end());
}

// Data point 1 of 2 with a comment and a laser path of three foci, elapsed 65 s; data point 2 "N".
RecordBytes RunBytes()
{
    CAcquisitionParams params;
    // Binning 2 is what inspect is expected to show as "m_CellBinning": 2.
    params.m_CellBinning = 2;
    RecordBytes b;
    // The stored directory string differs from the temporary folder, yet inspect is expected to
    // report the folder the record lies in.
    b.Byte('Y').Long(1700000000).Long(-1).String("c:\\Morvax\\Data\\231114\\R01\\").Word(0).Word(2).Word(2);
    b.Byte('Y').String("c:\\Morvax\\Data\\231114\\R01\\").Word(1).Word(0).Long(1700000065).Long(65);
    b.String("first").String("Out of disk space").Byte('N').Long(10).Byte('N').Byte('N').Byte('N');
    b.Byte('Y').Append(ThreeFocusPathBytes());
    b.Long(2).Long(1).Byte(7).Byte(8).Word(0).Word(0).Word(0).Word(0).Append(ParamsBytes(params));
    // This last 'N' is data point 2; inspect is expected to end its data point list with null.
    b.Byte('N');
    return b;
}

class CliFilesTest : public ::testing::Test {
protected:
    // The constructor body runs after m_Dir is built, so the record lands in this test's own
    // folder.
    CliFilesTest() { WriteBytes(m_Dir / "R1.run", RunBytes().Get()); }
    TempDir m_Dir;
};

TEST_F(CliFilesTest, ExportPathWritesTheTableIntoTheRunsFolderAndPrintsItsPath)
{
    const CliResult r = RunCli("export-path " + m_Dir / "R1.run");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, m_Dir / "Path.txt" + "\n");
    // One heading row and one row per picture, each ending in "\r\n"; the third focus reads X
    // -1.000 and Y 0.000.
    EXPECT_EQ(ReadText(m_Dir / "Path.txt"),
              "PictureNr Time BeamOn X1 Y1 l1 C1 A1 ASX1 ASY1 X2 Y2 l2 C2 A2 ASX2 ASY2 X3 Y3 l3 C3 A3 ASX3 ASY3\r\n"
              "1 65 1  10.000 20.000 2.500 3.000 1.250 4.000 -5.000 30.000 40.000 2.500 3.000 1.250 4.000 -5.000"
              " -1.000 0.000 2.500 3.000 1.250 4.000 -5.000\r\n");
}

TEST_F(CliFilesTest, ExportCommentWritesCommentsAndMessages)
{
    const CliResult r = RunCli("export-comment " + m_Dir / "R1.run");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, m_Dir / "Comment.txt" + "\n");
    // The elapsed 65 s prints as 0:01:05, since 65 s is 1 minute 5 seconds; the message comes
    // before the comment, and an empty line follows.
    EXPECT_EQ(ReadText(m_Dir / "Comment.txt"), "Picture 1/2   0:01:05\r\nOut of disk space\r\nfirst\r\n\r\n");
}

TEST_F(CliFilesTest, InspectShowsRunsAndDataPointsWithTheFieldNamesOfTheCode)
{
    const CliResult run = RunCli("inspect " + m_Dir / "R1.run");
    ASSERT_EQ(run.status, 0) << run.out;
    for (const std::string& expected :
         {"\"m_RunDirectory\": \"" + m_Dir.Directory() + "\"", std::string("\"m_DataPointCount\": 2"),
          std::string("\"m_Comment\": \"first\""), std::string("\"m_CellBinning\": 2"),
          std::string("\"m_pPreview\": {\n"), std::string("\"m_FocusNumber\": 3"), std::string("\"m_Extent\": 2.5"),
          std::string("\n    null\n  ]")})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;

    // A data point saved on its own; its number 7 gives the file name Data0007.ndp, and with no
    // path or preview both print as null.
    CDataPointDoc dp;
    dp.m_Number = 7;
    dp.m_Comment = "alone";
    ASSERT_TRUE(dp.Save(m_Dir.Directory()));
    const CliResult one = RunCli("inspect " + m_Dir / "Data0007.ndp");
    ASSERT_EQ(one.status, 0) << one.out;
    for (const char* expected : {"\"m_Number\": 7", "\"m_Comment\": \"alone\"", "\"m_pLaserPath\": null",
                                 "\"m_pPreview\": null", "\"m_Width\": 1590"})
        EXPECT_NE(one.out.find(expected), std::string::npos) << expected << "\n" << one.out;
}

TEST_F(CliFilesTest, InspectShowsAParameterFileAsParamsShowDoes)
{
    // reset creates the parameter file; inspect must print exactly what params show prints for it.
    ASSERT_EQ(RunCli("params reset " + m_Dir / "Params.dat").status, 0);
    const CliResult inspect = RunCli("inspect " + m_Dir / "Params.dat");
    ASSERT_EQ(inspect.status, 0);
    EXPECT_EQ(inspect.out, RunCli("params show " + m_Dir / "Params.dat").out);
}

TEST_F(CliFilesTest, FailuresAndUsageErrors)
{
    std::vector<BYTE> truncated = RunBytes().Get();
    // Cutting 5 bytes from the end makes reading stop early with "unexpected end of file".
    truncated.resize(truncated.size() - 5);
    WriteBytes(m_Dir / "cut.run", truncated);
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    // Open failures end with the system's error text and status 1; an extension inspect does not
    // take and a missing argument are usage errors with status 2.
    const Case cases[] = {
        {"export-path " + m_Dir / "absent.run", 1,
         "CRunDoc::OnOpenDocument: " + m_Dir / "absent.run" + ": No such file or directory"},
        {"export-comment " + m_Dir / "cut.run", 1, "CRunDoc::OnOpenDocument: " + m_Dir / "cut.run" + ": unexpected end of file"},
        {"inspect " + m_Dir / "cut.run", 1, "CRunDoc::OnOpenDocument: " + m_Dir / "cut.run"},
        // A directory given as a record was "no such file".
        {"export-path " + m_Dir.Directory(), 1, "CRunDoc::OnOpenDocument: " + m_Dir.Directory() + ": Is a directory"},
        {"inspect " + m_Dir / "R1.txt", 2, "usage"},
        {"export-path", 2, "usage"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
