/*
 * Runs the built command-line program on a data point saved to a temporary directory. It checks
 * the exact binary buffer for a one-stop path, the same frames written as CSV, a buffer size that
 * follows the sampling frequency set in a params file, and the exit statuses for bad arguments.
 */
#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "cli/RunCli.h"
#include "datapoint/DataPointDoc.h"
#include "framework/ScriptedHost.h"
#include "platform/FileSystem.h"
#include "support/RecordBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A data point whose path has one point focus at (0, 0) nm dwelling 1 ms.
void WriteDataPoint(const TempDir& dir)
{
    CScriptedHost host;
    CDataPointDoc doc;
    doc.m_Number = 1;
    doc.m_pLaserPath = std::make_unique<CBeamPath>();
    auto* stop = new CBeamStop;
    stop->m_Dwell = 1;
    stop->m_Size = CPoint(1, 1);
    doc.m_pLaserPath->AddStop(stop);
    // ASSERT_TRUE in a void helper only returns from the helper, so the calling test goes on, and
    // its later RunCli and file checks then fail.
    ASSERT_TRUE(doc.Save(dir.Directory()));
}

TEST(WaveformCommand, OnePointFocusHoldsItsCalibratedFrame)
{
    TempDir dir;
    WriteDataPoint(dir);
    // Save names the file from the number with four zero-padded digits, so number 1 gives
    // Data0001.ndp.
    const CliResult r = RunCli("waveform " + (dir / "Data0001.ndp") + " " + (dir / "out.bin"));
    ASSERT_EQ(r.status, 0) << r.out;

    // 1 ms at 100 kHz: 100 frames of DAC0..DAC3 = x1, x2, y1, y2 of position (0, 0); the wobble of a
    // 1 nm focus stays far below one code.
    RecordBytes expected;
    // WORD(-395) stores the negative code in two's complement, so each frame is four 16-bit words.
    for (int i = 0; i < 100; ++i) expected.Word(WORD(-395)).Word(1419).Word(440).Word(727);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(dir / "out.bin", bytes));
    EXPECT_EQ(bytes, expected.Get());

    // The CSV has one line per frame, with the four codes separated by commas. The first line is
    // 18 characters including its newline, so 20 characters cover it and the start of the second
    // line.
    ASSERT_EQ(RunCli("waveform --csv " + (dir / "Data0001.ndp") + " " + (dir / "out.csv")).status, 0);
    ASSERT_TRUE(ReadWholeFile(dir / "out.csv", bytes));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.substr(0, 20), "-395,1419,440,727\n-3");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100);
}

TEST(WaveformCommand, ParametersFromAFileChangeTheBuffer)
{
    TempDir dir;
    WriteDataPoint(dir);
    const std::string params = dir / "P.dat";
    ASSERT_EQ(RunCli("params set " + params + " beam.m_SamplingFrequency=50000").status, 0);
    ASSERT_EQ(RunCli("waveform " + (dir / "Data0001.ndp") + " " + (dir / "out.bin") + " --params " + params).status, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(dir / "out.bin", bytes));
    // This is half the 100 kHz of the first test: a 1 ms dwell gives 50 frames × 4 words × 2 bytes
    // = 400 bytes.
    EXPECT_EQ(bytes.size(), 50u * 4 * 2);
}

TEST(WaveformCommand, Failures)
{
    TempDir dir;
    const std::vector<uint8_t> junk{1, 2, 3};
    ASSERT_TRUE(WriteFileAtomically(dir / "junk.ndp", junk));
    // A missing or unreadable input exits 1, and a missing output argument exits 2. None of these
    // runs leaves o.bin behind.
    EXPECT_EQ(RunCli("waveform " + (dir / "absent.ndp") + " " + (dir / "o.bin")).status, 1);
    EXPECT_EQ(RunCli("waveform " + (dir / "junk.ndp") + " " + (dir / "o.bin")).status, 1);
    EXPECT_EQ(RunCli("waveform " + (dir / "junk.ndp")).status, 2);
    EXPECT_FALSE(FileExists(dir / "o.bin"));
}

}  // namespace
