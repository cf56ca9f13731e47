// A recording killed at any moment leaves a run that the program and the tool open with every data
// point whose record reached the disk.

#include "cli/RunCli.h"
#include "run/RunDoc.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

int CountDataPointRecords(const fs::path& directory)
{
    int count = 0;
    if (!fs::is_directory(directory)) return 0;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename();
        if (name.rfind("Data", 0) == 0 && entry.path().extension() == ".ndp") ++count;
    }
    return count;
}

// Starts a recording of many data points and kills it once at least stored records are on disk;
// the run folder.
fs::path RecordAndKill(const fs::path& dayDirectory, const fs::path& runFolder, int stored)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(MORVAX_CLI, MORVAX_CLI, "record", "--count", "100000", "--virtual-time", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (CountDataPointRecords(runFolder) < stored && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the recording ended before it was killed";
    EXPECT_TRUE(fs::is_directory(dayDirectory));
    return runFolder;
}

// A killed recording's run folder held intact records and pictures but no run file (it was written
// only by the auto save and at the end): neither the program nor the tool could open the run.
TEST(RecordKill, AKilledRecordingLeftARunThatNothingCouldOpen)
{
    TempDir dir;
    ScopedWorkingDirectory cwd(dir);
    ::setenv("HOME", dir.path.c_str(), 1);
    // The day of the recording: the folder appears with its first run.
    char day[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(day, sizeof day, "%y%m%d", std::localtime(&now));
    const fs::path dayDirectory = dir.path / "Morvax" / "Data" / day;

    int number = 0;
    for (int stored : {1, 4, 9}) {
        SCOPED_TRACE("killed after " + std::to_string(stored) + " records");
        ++number;
        char name[8];
        std::snprintf(name, sizeof name, "R%02d", number);
        const fs::path folder = RecordAndKill(dayDirectory, dayDirectory / name, stored);
        const int onDisk = CountDataPointRecords(folder);
        ASSERT_GE(onDisk, stored);
        const std::string runFile = (folder / ("R" + std::to_string(number % 10) + ".run")).string();

        // The program's way: the run document opens it.
        CRunDoc run;
        ASSERT_TRUE(run.OnOpenDocument(runFile));
        EXPECT_EQ(run.GetDataPointCount(), onDisk);
        for (int n = 1; n <= onDisk; ++n) {
            CDataPointDoc* dp = nullptr;
            EXPECT_TRUE(run.GetDataPoint(n, dp)) << n;
        }

        // The tool's way: every data point in the record as JSON and in the table.
        const CliResult inspect = RunCli("inspect " + runFile);
        ASSERT_EQ(inspect.status, 0) << inspect.out;
        EXPECT_NE(inspect.out.find("\"m_DataPointCount\": " + std::to_string(onDisk)), std::string::npos);
        for (int n = 1; n <= onDisk; ++n)
            EXPECT_NE(inspect.out.find("\"m_Number\": " + std::to_string(n) + ","), std::string::npos) << n;
        const std::string csv = (dir.path / "table.csv").string();
        const CliResult table = RunCli("export-csv " + runFile + " " + csv);
        ASSERT_EQ(table.status, 0) << table.out;
        std::ifstream in(csv, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), onDisk + 1);  // the heading and one line each
    }
}

}  // namespace
