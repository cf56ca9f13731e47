/*
 * Runs the convert command from a 16-bit TGA to an 8-bit BMP and back, checking the written bytes,
 * then its exit statuses: 1 for an input it cannot read and 2 for a missing argument.
 */
#include "cli/RunCli.h"
#include "imaging/Image.h"
#include "platform/FileSystem.h"
#include "support/RecordBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(ConvertCommand, SixteenBitTgaBecomesAnEightBitBmpOfHighBytes)
{
    TempDir dir;
    CImage picture(3, 1);
    // The three values differ in their high bytes so the BMP shows that only the high byte is
    // kept: 0x12, 0xFF and 0x00, with 0x00FF dropping to 0.
    picture.Set16(0, 0, 0x1234);
    picture.Set16(1, 0, 0xFF00);
    picture.Set16(2, 0, 0x00FF);
    ASSERT_TRUE(picture.WriteTGA(dir / "in.tga"));
    const CliResult r = RunCli("convert " + (dir / "in.tga") + " " + (dir / "out.bmp"));
    ASSERT_EQ(r.status, 0) << r.out;

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(dir / "out.bmp", bytes));
    // 14-byte file header, 40-byte info header, 256 grey entries, then one row of 3 pixels padded to 4.
    const size_t pixels = 14 + 40 + 256 * 4;
    ASSERT_EQ(bytes.size(), pixels + 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2), (std::vector<uint8_t>{'B', 'M'}));
    // Three pixel bytes and one padding byte, since each BMP row is padded to a multiple of 4.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + pixels, bytes.end()), (std::vector<uint8_t>{0x12, 0xFF, 0x00, 0}));

    // And back: an 8-bit BMP becomes a TGA of values v * 256.
    ASSERT_EQ(RunCli("convert " + (dir / "out.bmp") + " " + (dir / "back.tga")).status, 0);
    CImage back;
    ASSERT_TRUE(back.ReadTGA(dir / "back.tga"));
    // The low byte 0x34 is gone after the BMP, so 0x1234 comes back as 0x1200.
    EXPECT_EQ(back.Get16(0, 0), 0x1200);
    EXPECT_EQ(back.Get16(1, 0), 0xFF00);
}

TEST(ConvertCommand, UnreadableInputAndBadUse)
{
    TempDir dir;
    const CliResult r = RunCli("convert " + (dir / "absent.tga") + " " + (dir / "out.bmp"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot read " + (dir / "absent.tga") + ": "), std::string::npos) << r.out;
    // Without OUT the status is 2 (use), unlike the unreadable input above, which gives 1.
    EXPECT_EQ(RunCli("convert " + (dir / "absent.tga")).status, 2);
    EXPECT_FALSE(FileExists(dir / "out.bmp"));
}

}  // namespace
