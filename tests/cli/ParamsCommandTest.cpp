/*
 * Tests the params subcommand. reset writes a parameter file; set changes keys given as
 * section.member=value; show prints the parameters as JSON. The tests also check the exit codes:
 * unknown keys, bad values and unknown actions give 2, and unreadable or refused files give 1. A
 * file with bytes after its record is refused by both set and show, and set leaves it byte for
 * byte as it was, as does record --params when given a folder.
 */
#include "cli/RunCli.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(ParamsCommand, ResetSetAndShow)
{
    TempDir dir;
    const std::string file = dir / "Params.dat";
    // The default root directory follows HOME, so "/home/lab" yields "/home/lab/Morvax/".
    ScopedEnvironment home("HOME", "/home/lab");
    ASSERT_EQ(RunCli("params reset " + file).status, 0);
    ASSERT_EQ(RunCli("params set " + file + " app.m_ImageCacheSize=5 beam.m_ScanSpeed=2.5 guiding.m_AxonArea=false"
                  " template.m_Degree=7").status, 0);
    const CliResult show = RunCli("params show " + file);
    ASSERT_EQ(show.status, 0);
    for (const char* expected : {"\"m_ImageCacheSize\": 5", "\"m_ScanSpeed\": 2.5", "\"m_AxonArea\": false",
                                 "\"m_Degree\": 7", "\"m_RootDirectory\": \"/home/lab/Morvax/\""})
        EXPECT_NE(show.out.find(expected), std::string::npos) << expected << "\n" << show.out;
}

TEST(ParamsCommand, ErrorsHaveTheirExitCodes)
{
    TempDir dir;
    const std::string file = dir / "Params.dat";
    ASSERT_EQ(RunCli("params reset " + file).status, 0);
    struct Case { std::string args; int status; std::string says; };
    const Case cases[] = {
        {"params set " + file + " app.m_Nothing=1", 2, "unknown key app.m_Nothing"},
        {"params set " + file + " app.m_ImageCacheSize=many", 2, "bad value"},
        {"params show " + (dir / "absent.dat"), 1, "CMorvaxApp::LoadParameters: " + (dir / "absent.dat") + ": No such file"},
        {"params frobnicate " + file, 2, "unknown action"},
        {"params", 2, "usage"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    {
        // The braces close the stream, so the text is on disk before the tool reads it.
        std::ofstream(dir / "garbage.dat") << "not a parameter file";
    }
    // A refused file is reported once, in the system's form.
    const CliResult refused = RunCli("params show " + (dir / "garbage.dat"));
    EXPECT_EQ(refused.status, 1);
    // The first report's position equals the last "CMorvaxApp::" found, so the refusal appears
    // exactly once.
    EXPECT_EQ(refused.out.find("CMorvaxApp::LoadParameters: " + (dir / "garbage.dat") + ": "), refused.out.rfind("CMorvaxApp::"))
        << refused.out;
}

// params set took a file with bytes after its record (a run file, a data point record) for a
// parameter file and overwrote it; record --params took a folder for a missing file.
TEST(ParamsCommand, AFileOfAnotherLayoutWasOverwrittenBySet)
{
    TempDir dir;
    const std::string file = dir / "Params.dat";
    ASSERT_EQ(RunCli("params reset " + file).status, 0);
    {
        // "more" adds 4 bytes after the record, the count both commands must name.
        std::ofstream(file, std::ios::app) << "more";
    }
    std::ifstream in(file, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& args : {"params set " + file + " app.m_ImageCacheSize=5", "params show " + file}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 1) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("4 bytes after the end of the record"), std::string::npos) << args << "\n" << r.out;
    }
    std::ifstream again(file, std::ios::binary);
    // The refused set must leave every byte of the file unchanged.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);

    // A folder given to --params must be refused as a folder, not read as a missing file.
    const CliResult folder = RunCli("record --count 1 --virtual-time --params " + dir.path.string());
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.out.find("it is a folder"), std::string::npos) << folder.out;
}

}  // namespace
