#include "cli/RunCli.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tool records under $HOME/Morvax/ and reads Params.dat from the current directory.
class RecordCommandTest : public ::testing::Test {
protected:
    RecordCommandTest() : m_Cwd(m_Dir) {}

    // The run file the tool printed, checked to exist.
    fs::path RunFile(const CliResult& result)
    {
        EXPECT_EQ(result.status, 0) << result.out;
        const fs::path run = result.out.substr(0, result.out.find('\n'));
        EXPECT_TRUE(fs::exists(run)) << result.out;
        EXPECT_EQ(run.string().rfind(m_Dir.Directory() + "Morvax/Data/", 0), 0u) << run;
        return run;
    }

    TempDir m_Dir;
    ScopedWorkingDirectory m_Cwd;
    ScopedEnvironment m_Home{"HOME", m_Dir.path.string()};
};

TEST_F(RecordCommandTest, RecordsTheDataPointsAndTheirPicturesOnTheVirtualClock)
{
    const fs::path run = RunFile(RunCli("record --count 3 --virtual-time"));
    const fs::path directory = run.parent_path();
    for (const char* file : {"Data0001.ndp", "Data0003.ndp", "Cell0001.TGA", "Cell0003.TGA", "Params.dat"})
        EXPECT_TRUE(fs::exists(directory / file)) << file;
    EXPECT_FALSE(fs::exists(directory / "Data0004.ndp"));
    EXPECT_FALSE(fs::exists(directory / "Laser0001.BMP"));  // the beam is off
    EXPECT_FALSE(fs::exists(m_Dir / "Params.dat"));          // the tool leaves the parameter file alone

    // A second recording goes into the next run of the day.
    const fs::path second = RunFile(RunCli("record --count 1 --virtual-time"));
    EXPECT_NE(second.parent_path(), directory);
}

TEST_F(RecordCommandTest, BeamOnWithEitherCameraTakesLaserPictures)
{
    for (const char* devices : {"sim", "sim-server"}) {
        const fs::path run =
            RunFile(RunCli(std::string("record --count 2 --virtual-time --beam on --devices ") + devices));
        EXPECT_TRUE(fs::exists(run.parent_path() / "Laser0002.BMP")) << devices;
    }
}

// The file used to be read after the devices were set up with the start directory's parameters.
TEST_F(RecordCommandTest, ParamsFileDecidesTheHardwareAccessOfTheDevices)
{
    ASSERT_EQ(RunCli("params reset P.dat").status, 0);
    ASSERT_EQ(RunCli("params set P.dat app.m_HardwareAccess=false").status, 0);
    const fs::path run = RunFile(RunCli("record --count 2 --virtual-time --beam on --params P.dat"));
    EXPECT_TRUE(fs::exists(run.parent_path() / "Cell0002.TGA"));
    EXPECT_FALSE(fs::exists(run.parent_path() / "Laser0002.BMP"));  // no camera without hardware
}

TEST_F(RecordCommandTest, TestRunFolderGivesThePictures)
{
    const fs::path first = RunFile(RunCli("record --count 2 --virtual-time --devices none"));
    // The recorded cell pictures become a test run: Cell0001 and Cell0003 are read.
    fs::create_directories(m_Dir / "fakerun");
    fs::copy_file(first.parent_path() / "Cell0001.TGA", m_Dir / "fakerun/Cell0001.TGA");
    fs::copy_file(first.parent_path() / "Cell0002.TGA", m_Dir / "fakerun/Cell0003.TGA");
    const fs::path run = RunFile(RunCli("record --count 2 --virtual-time --test-run " + (m_Dir / "fakerun")));
    EXPECT_EQ(Contents(run.parent_path() / "Cell0001.TGA"), Contents(first.parent_path() / "Cell0001.TGA"));
    EXPECT_EQ(Contents(run.parent_path() / "Cell0002.TGA"), Contents(first.parent_path() / "Cell0002.TGA"));
    EXPECT_NE(Contents(first.parent_path() / "Cell0001.TGA"), Contents(first.parent_path() / "Cell0002.TGA"));
}

TEST_F(RecordCommandTest, ErrorsHaveTheirExitCodes)
{
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"record", 2, "--count N is required"},
        {"record --count 0", 2, "at least 1"},
        {"record --count 2 --devices camera", 2, "--devices takes sim, sim-server"},  // then aravis in builds with it
        {"record --count 2 --beam maybe", 2, "on or off"},
        {"record --count 2 --board comedi:", 2, "--board: comedi: takes the device file"},
        {"record --count 2 --virtual-time --params " + (m_Dir / "absent.dat"), 1, "cannot read"},
        {"record --count 2 --virtual-time --test-run " + (m_Dir / "absent"), 1, "no such directory"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
