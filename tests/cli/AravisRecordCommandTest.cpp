// morvax-cli record with Aravis's fake camera: a short run on the virtual clock stores the camera's pictures.

#include "RunCli.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<unsigned char> FileStart(const std::string& path, size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

TEST(AravisRecordCommand, RecordsTheFakeCamerasPicturesOnTheVirtualClock)
{
    TempDir dir;
    ScopedWorkingDirectory cwd(dir);
    ScopedEnvironment home("HOME", dir.path.string());  // the run goes under $HOME/Morvax/
    // The default window (x 1000 .. 2590) lies beyond the fake camera's 2048 columns: move it inside.
    ASSERT_EQ(RunCli("params reset p.dat").status, 0);
    ASSERT_EQ(RunCli("params set p.dat acquisition.m_Params.m_XOrigin=200").status, 0);

    const CliResult result =
        RunCli("record --count 2 --virtual-time --devices aravis --camera Fake_1 --params p.dat --beam on");
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out.find("Error"), std::string::npos) << result.out;
    const std::string runFile = result.out.substr(0, result.out.find('\n'));
    const std::string runDirectory = runFile.substr(0, runFile.rfind('/') + 1);
    EXPECT_EQ(runDirectory.rfind(dir.Directory(), 0), 0u) << runFile;

    // 16-bit TGA: width 1590 (36 06), height 1060 (24 04), 16 bits, as the window and binning 1 say.
    for (const char* cell : {"Cell0001.TGA", "Cell0002.TGA"}) {
        const std::vector<unsigned char> header = FileStart(runDirectory + cell, 18);
        ASSERT_EQ(header.size(), 18u) << cell;
        EXPECT_EQ(std::vector<unsigned char>(header.begin() + 12, header.begin() + 17),
                  (std::vector<unsigned char>{0x36, 0x06, 0x24, 0x04, 0x10}))
            << cell;
    }
    // The laser pictures (binning 2: 795 x 530, 8 bits): BMP width and height at bytes 18 and 22.
    const std::vector<unsigned char> bmp = FileStart(runDirectory + "Laser0001.BMP", 26);
    ASSERT_EQ(bmp.size(), 26u);
    EXPECT_EQ(std::vector<unsigned char>(bmp.begin() + 18, bmp.end()),
              (std::vector<unsigned char>{0x1B, 0x03, 0x00, 0x00, 0x12, 0x02, 0x00, 0x00}));
}

}  // namespace
