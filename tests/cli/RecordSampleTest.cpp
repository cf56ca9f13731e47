// record with a living sample under the simulated microscope: the summary line tells how far the
// growth cone grew, the same for the same seed; bad sample values are refused with their reason.

#include "cli/RunCli.h"
#include "platform/InstanceLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class RecordSampleTest : public ::testing::Test {
protected:
    RecordSampleTest() : m_Cwd(m_Dir) {}

    // The summary, the line after the run file.
    static std::string Summary(const CliResult& result)
    {
        const size_t line = result.out.find('\n');
        return line == std::string::npos ? "" : result.out.substr(line + 1);
    }

    TempDir m_Dir;
    ScopedWorkingDirectory m_Cwd;
    ScopedEnvironment m_Home{"HOME", m_Dir.path.string()};
};

TEST_F(RecordSampleTest, TheSummaryTellsHowFarTheSeededNeuronGrew)
{
    // 1 s to the first cycle, then 23 cycles of 5 s: 116 s at 30 um/h.
    const CliResult first = RunCli("record --count 24 --virtual-time --sample neuron:3");
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(Summary(first).rfind("24 data points in 116 s, tip grew 1.0 um, tip direction ", 0), 0u) << first.out;
    const CliResult again = RunCli("record --count 24 --virtual-time --sample=neuron:3");
    EXPECT_EQ(Summary(again), Summary(first));

    std::ofstream("fast.txt") << "# twice the speed\ngrowth_speed = 60\nseed = 3\n";
    EXPECT_EQ(Summary(RunCli("record --count 24 --virtual-time --sample fast.txt")).rfind(
                  "24 data points in 116 s, tip grew 1.9 um", 0),
              0u);
}

// The summary used to say "tip grew 0.0 um" of a sample that no camera saw.
TEST_F(RecordSampleTest, GrowthIsToldOnlyWhenTheCameraSawTheSample)
{
    EXPECT_EQ(Summary(RunCli("record --count 3 --virtual-time")), "3 data points in 11 s\n");  // the still cell

    ASSERT_EQ(RunCli("params reset P.dat").status, 0);
    ASSERT_EQ(RunCli("params set P.dat app.m_HardwareAccess=false").status, 0);
    fs::create_directory(m_Dir.path / "empty");
    for (const std::string& without : {std::string("--params P.dat"), "--test-run " + (m_Dir / "empty")}) {
        const CliResult r = RunCli("record --count 3 --virtual-time --sample neuron:3 " + without);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("tip grew"), std::string::npos) << without << "\n" << r.out;
    }

    InstanceLock other;
    ASSERT_TRUE(other.Acquire("MorvaxMutex"));
    const CliResult held = RunCli("record --count 3 --virtual-time --sample neuron:3");
    EXPECT_EQ(held.status, 0) << held.out;
    EXPECT_NE(held.out.find("morvax-cli record: the devices are turned off: another instance of Morvax holds them\n"),
              std::string::npos)
        << held.out;
    EXPECT_EQ(held.out.find("tip grew"), std::string::npos) << held.out;
}

TEST_F(RecordSampleTest, BadSampleValuesAreRefusedWithTheirReason)
{
    std::ofstream("bad.txt") << "growth_speed = fast\n";
    const struct {
        const char* sample;
        int status;
        const char* says;
    } cases[] = {
        {"neuron:-1", 2, "the seed of neuron:SEED is a whole number from 0 to 4294967295, not \"-1\""},
        {"neuron:", 2, "the seed of neuron:SEED is a whole number"},
        {"missing.txt", 1, "cannot read the sample file missing.txt"},
        {"bad.txt", 1, "bad.txt: line 1: growth_speed must be a number from 0 to 10000, not \"fast\""},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli(std::string("record --count 1 --virtual-time --sample ") + c.sample);
        EXPECT_EQ(r.status, c.status) << c.sample << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.sample << "\n" << r.out;
    }
}

}  // namespace
