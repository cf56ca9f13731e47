/*
 * Checks how CImage writes and reads BMP and TGA files, both byte by byte and by round trip. Small
 * helpers build a BMP header field by field in little-endian order. Each test writes to a TempPath
 * file, then compares the bytes with ReadBytes or reads the file back and compares with
 * SamePicture, and removes the file at the end. The crafted-file cases write bytes with WriteBytes
 * and expect every read to fail with a reason and leave the picture as it was. The POSIX cases use
 * fork with a file size limit, a FIFO and a directory to check the reported reason strings and
 * that an old file survives a failed write.
 */
#include "imaging/BmpWriter.h"
#include "imaging/Image.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace picture_test;

namespace {

// Appends the low 16 bits of v, least significant byte first, and drops higher bits: 0x12345 gives
// 0x45, 0x23.
void Append16(std::vector<BYTE>& b, uint32_t v)
{
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}
// Writes the low half and then the high half, so v comes out as four bytes, least significant
// first; a negative int cast to uint32_t, such as -2, comes out as FE FF FF FF.
void Append32(std::vector<BYTE>& b, uint32_t v)
{
    Append16(b, v);
    Append16(b, v >> 16);
}

// A BMP header as the layout describes it, field by field.
std::vector<BYTE> BmpHeader(uint32_t fileSize, uint32_t offset, int32_t width, int32_t height, int bits,
                            uint32_t pictureSize, uint32_t colours)
{
    // Builds the 14-byte file header and then the 40-byte info header, 54 bytes in all, so a pixel
    // offset is 54 plus the palette size; colours is written both as colours used and as colours
    // important.
    std::vector<BYTE> b = {'B', 'M'};
    Append32(b, fileSize);
    Append32(b, 0);  // two reserved words
    Append32(b, offset);
    // Size of the info header that follows.
    Append32(b, 40);
    Append32(b, static_cast<uint32_t>(width));
    Append32(b, static_cast<uint32_t>(height));
    // One plane, then the bit depth.
    Append16(b, 1);
    Append16(b, static_cast<uint32_t>(bits));
    Append32(b, 0);  // compression
    Append32(b, pictureSize);
    // Horizontal and vertical resolution, both left at 0.
    Append32(b, 0);
    Append32(b, 0);
    Append32(b, colours);
    Append32(b, colours);
    return b;
}

// Builds 256 entries of four bytes each, in the order blue, green, red, zero, with all three
// colours equal to the index: 1024 bytes, the 1024 in the 8-bit file sizes below.
std::vector<BYTE> GreyPalette()
{
    std::vector<BYTE> p;
    for (int i = 0; i < 256; ++i) p.insert(p.end(), {BYTE(i), BYTE(i), BYTE(i), 0});
    return p;
}

// Joins the parts in order, so an expected file reads top to bottom like its layout.
std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Each 1-bit row of 10 pixels takes 2 bytes and is padded to 4, so 3 rows give 12 bytes; the
// 54-byte header and two 4-byte palette entries put the rows at 62, and the file is 62 + 12 = 74
// bytes.
TEST(ImageFiles, BinaryBmpTenByThreeIsSeventyFourBytes)
{
    const CImage image = PictureOf(1, {
                                          {1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                                          {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                                          {0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
                                      });
    const std::string path = TempPath("binary.bmp");
    ASSERT_TRUE(image.WriteBMP(path));
    // The top row 1 0 0 0 0 0 0 0 0 1 packs as 0x80 0x40 and the bottom row 0 1 0 … packs as 0x40
    // 0x00, and the bottom row comes first.
    const std::vector<BYTE> expected = Concat({
        BmpHeader(74, 62, 10, 3, 1, 12, 2),
        {0, 0, 0, 0, 255, 255, 255, 0},  // black, white
        {0x40, 0x00, 0, 0},              // bottom row first, most significant bit leftmost
        {0xFF, 0xC0, 0, 0},
        {0x80, 0x40, 0, 0},
    });
    EXPECT_EQ(ReadBytes(path), expected);
    std::remove(path.c_str());
}

TEST(ImageFiles, EightBitBmpPadsRowsToFourBytes)
{
    struct Case {
        BYTE depth;
        std::vector<std::vector<int>> rows;
    };
    // Both depths must give the same file: 8-bit values are written as they are, and 16-bit values
    // by their high byte alone, so 10 << 8 | 0xFF also writes 10; rows of 3 bytes pad to 4, giving
    // 8 bytes of pixels.
    const Case cases[] = {
        {8, {{10, 20, 30}, {40, 50, 60}}},
        {16, {{10 << 8 | 0xFF, 20 << 8, 30 << 8 | 1}, {40 << 8, 50 << 8, 60 << 8 | 0x80}}},  // high byte
    };
    for (const Case& c : cases) {
        const std::string path = TempPath("three.bmp");
        ASSERT_TRUE(PictureOf(c.depth, c.rows).WriteBMP(path));
        const std::vector<BYTE> expected = Concat({
            BmpHeader(54 + 1024 + 8, 54 + 1024, 3, 2, 8, 8, 256),
            GreyPalette(),
            {40, 50, 60, 0},
            {10, 20, 30, 0},
        });
        EXPECT_EQ(ReadBytes(path), expected) << int(c.depth);
        std::remove(path.c_str());
    }
    // A row of exactly 4 bytes needs no padding, so the pixels take 4 bytes and the file 1082.
    const std::string path = TempPath("four.bmp");
    ASSERT_TRUE(PictureOf(8, {{1, 2, 3, 4}}).WriteBMP(path));
    EXPECT_EQ(ReadBytes(path), Concat({BmpHeader(54 + 1024 + 4, 1078, 4, 1, 8, 4, 256), GreyPalette(), {1, 2, 3, 4}}));
    std::remove(path.c_str());
}

TEST(ImageFiles, WriteBmpClipsTheRectangle)
{
    // Pixel (x, y) holds 10·y + x, so the expected rows can be read off a rectangle: (2,1)–(4,2),
    // inclusive, gives 12..14 and 22..24.
    CImage image(6, 4, true, 8);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 6; ++x) image.Set8(static_cast<WORD>(x), static_cast<WORD>(y), static_cast<BYTE>(10 * y + x));
    struct Case {
        const char* name;
        CRect rect;
        std::vector<std::vector<int>> rows;  // top to bottom
    };
    // In the fourth case the right edge is first clipped to 5, and a left of 9 past it is reset to
    // 0, which gives full rows 1 and 2; an empty CRect is compared with the whole picture.
    const Case cases[] = {
        {"inside, right and bottom inclusive", CRect(2, 1, 4, 2), {{12, 13, 14}, {22, 23, 24}}},
        {"beyond the right and bottom", CRect(4, 2, 50, 50), {{24, 25}, {34, 35}}},
        {"negative left and top become 0", CRect(-3, -1, 1, 1), {{0, 1}, {10, 11}}},
        {"left beyond the clipped right becomes 0", CRect(9, 1, 100, 2), {{10, 11, 12, 13, 14, 15}, {20, 21, 22, 23, 24, 25}}},
        {"empty rectangle: the whole picture", CRect(), {}},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath("rect.bmp");
        ASSERT_TRUE(image.WriteBMP(path, c.rect)) << c.name;
        // 1×1 is smaller than every written rectangle, so mode 0 re-creates back at the file's
        // size.
        CImage back(1, 1, true, 8);
        ASSERT_TRUE(back.ReadBMP(path, 0, false)) << c.name;
        EXPECT_TRUE(SamePicture(back, c.rows.empty() ? image : PictureOf(8, c.rows))) << c.name;
        std::remove(path.c_str());
    }
    // Left of and above the picture: no pixel is left to write.
    EXPECT_FALSE(image.WriteBMP(TempPath("none.bmp"), CRect(-9, -9, -5, -5)));
}

TEST(ImageFiles, TgaTwoByTwoLayout)
{
    const CImage image = PictureOf(16, {{0x1234, 0xABCD}, {0x0001, 0xFF00}});
    const std::string path = TempPath("two.tga");
    ASSERT_TRUE(image.WriteTGA(path));
    // Byte 2 holds image type 3, bytes 12 and 14 the width and height as little-endian words, and
    // byte 16 the depth of 16 bits; each pixel follows as a little-endian word, top row first, so
    // 0x1234 is stored as 34 12.
    const std::vector<BYTE> expected = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 16, 0,
                                        0x34, 0x12, 0xCD, 0xAB, 0x01, 0x00, 0x00, 0xFF};
    EXPECT_EQ(ReadBytes(path), expected);
    CImage back;
    ASSERT_TRUE(back.ReadTGA(path));
    EXPECT_TRUE(SamePicture(back, image));
    std::remove(path.c_str());
}

TEST(ImageFiles, RoundTripsByDepth)
{
    // A fixed seed keeps the random pictures, and so any failure, repeatable.
    std::mt19937 rng(5);
    // Small pictures are read in one block, the larger ones (≥ 65,000 bytes of rows) row by row.
    for (const auto& [width, height] : {std::pair<UINT, UINT>{37, 5}, {301, 260}, {2000, 40}}) {
        for (BYTE depth : {1, 8, 16}) {
            CImage image = RandomGreyPicture(rng, width, height, depth);
            const std::string bmp = TempPath("round.bmp");
            ASSERT_TRUE(image.WriteBMP(bmp));
            CImage back(width, height, true, depth);
            // The sizes match, so mode 1, which fills the top-left, covers the whole of back.
            ASSERT_TRUE(back.ReadBMP(bmp, 1, depth == 1));
            CImage expected = image;
            if (depth == 16)  // the file keeps the high byte
                for (size_t i = 0; i < expected.PixelCount(); ++i) expected.Buffer16()[i] &= 0xFF00;
            EXPECT_TRUE(SamePicture(back, expected)) << width << "x" << height << " depth " << int(depth);
            std::remove(bmp.c_str());
        }
        CImage image = RandomGreyPicture(rng, width, height, 16);
        const std::string tga = TempPath("round.tga");
        ASSERT_TRUE(image.WriteTGA(tga));
        // A 3×3 start shows that ReadTGA takes its size from the file.
        CImage back(3, 3, true, 16);
        ASSERT_TRUE(back.ReadTGA(tga));
        EXPECT_TRUE(SamePicture(back, image));
        std::remove(tga.c_str());
    }
}

TEST(ImageFiles, ReadBmpModesSizeAndTiling)
{
    // The file's pixels are 1 + (7x + 13y) mod 250, never 0, so they can't be mistaken for the
    // untouched pixels of a new picture, expected as keep = 0.
    CImage file(100, 100, true, 8);
    for (UINT y = 0; y < 100; ++y)
        for (UINT x = 0; x < 100; ++x) file.Set8(static_cast<WORD>(x), static_cast<WORD>(y), static_cast<BYTE>(1 + (x * 7 + y * 13) % 250));
    const std::string path = TempPath("hundred.bmp");
    ASSERT_TRUE(file.WriteBMP(path));
    // Declared as a constant, so the capture-less lambdas below can read it and still convert to
    // function pointers.
    const int keep = 0;

    struct Case {
        const char* name;
        UINT side;
        int mode;
        UINT resultSide;
        // Expected pixel of the result at (x, y); keep = the picture's own pixel, untouched.
        int (*expected)(const CImage& file, UINT x, UINT y);
    };
    const Case cases[] = {
        {"mode 0 re-creates a smaller picture", 50, 0, 100, [](const CImage& f, UINT x, UINT y) { return Pixel(f, x, y); }},
        {"mode 1 fills the top-left only", 50, 1, 50, [](const CImage& f, UINT x, UINT y) { return Pixel(f, x, y); }},
        {"mode 0 into a larger picture", 200, 0, 200,
         [](const CImage& f, UINT x, UINT y) { return x < 100 && y < 100 ? Pixel(f, x, y) : keep; }},
        {"mode 1 into a larger picture", 200, 1, 200,
         [](const CImage& f, UINT x, UINT y) { return x < 100 && y < 100 ? Pixel(f, x, y) : keep; }},
        {"mode 2 tiles", 250, 2, 250, [](const CImage& f, UINT x, UINT y) { return Pixel(f, x % 100, y % 100); }},
    };
    for (const Case& c : cases) {
        CImage image(c.side, c.side, true, 8);
        ASSERT_TRUE(image.ReadBMP(path, c.mode, false)) << c.name;
        ASSERT_EQ(image.Width(), c.resultSide) << c.name;
        ASSERT_EQ(image.Height(), c.resultSide) << c.name;
        bool same = true;
        // Each loop stops at the first mismatch, so a wrong mode reports one pixel and not
        // thousands.
        for (UINT y = 0; y < c.resultSide && same; ++y)
            for (UINT x = 0; x < c.resultSide && same; ++x) {
                same = Pixel(image, x, y) == c.expected(file, x, y);
                EXPECT_TRUE(same) << c.name << " at " << x << ", " << y;
            }
    }
    // Into a 16-bit camera picture, as for test pictures: v · 256, tiled.
    CImage camera(130, 120, true, 16);
    // 129 mod 100 = 29 and 119 mod 100 = 19, so the corner holds the file's pixel (29, 19) moved
    // into the high byte.
    ASSERT_TRUE(camera.ReadBMP(path, 2, false));
    EXPECT_EQ(camera.Get16(129, 119), file.Get8(29, 19) << 8);
    // A picture without a plane of its depth is re-created in any mode.
    CImage empty(0, 0, true, 8);
    ASSERT_TRUE(empty.ReadBMP(path, 1, false));
    EXPECT_TRUE(SamePicture(empty, file));
    std::remove(path.c_str());
}

TEST(ImageFiles, ReadBmpTakesTheRowsRightAfterAFixedPalette)
{
    // The stored data offset and colour counts are not used: rows follow 256 palette entries.
    const CImage image = PictureOf(8, {{1, 2, 3}, {4, 5, 6}});
    const std::string path = TempPath("offset.bmp");
    ASSERT_TRUE(image.WriteBMP(path));
    std::vector<BYTE> bytes = ReadBytes(path);
    for (size_t at : {10, 46, 50}) {  // data offset 16, 16 colours used and important
        // Writing 16, 0 changes only the low word of each little-endian field; the high words are
        // already 0, since the written values 1078 and 256 fit in 16 bits.
        bytes[at] = 16;
        bytes[at + 1] = 0;
    }
    WriteBytes(path, bytes);
    CImage back(1, 1, true, 8);
    ASSERT_TRUE(back.ReadBMP(path, 0, false));
    EXPECT_TRUE(SamePicture(back, image));
    std::remove(path.c_str());
}

TEST(ImageFiles, MonochromeBmpReadIntoEveryDepth)
{
    // Nine pixels to a row make each row span two bytes, so the packing crosses a byte boundary.
    const CImage bits = PictureOf(1, {{1, 0, 1, 1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 0, 0, 1, 0}});
    const std::string path = TempPath("mono.bmp");
    ASSERT_TRUE(bits.WriteBMP(path));
    for (BYTE depth : {1, 8, 16}) {
        CImage image(1, 1, true, depth);
        ASSERT_TRUE(image.ReadBMP(path, 0, true));
        CImage expected = bits;
        // The 8-bit expectation goes through 16 bits because ConvertTo8 converts only from 16; a
        // set bit becomes 65535 and then 255.
        if (depth == 8) {
            expected.ConvertTo16();
            expected.ConvertTo8();
        } else if (depth == 16) {
            expected.ConvertTo16();
        }
        EXPECT_TRUE(SamePicture(image, expected)) << int(depth);
    }
    // Tiled over a larger binary picture.
    CImage tiled(20, 5, true, 1);
    // Mode 2 repeats the 9×2 file across 20×5, so pixel (x, y) comes from (x mod 9, y mod 2).
    ASSERT_TRUE(tiled.ReadBMP(path, 2, true));
    for (UINT y = 0; y < 5; ++y)
        for (UINT x = 0; x < 20; ++x) EXPECT_EQ(Pixel(tiled, x, y), Pixel(bits, x % 9, y % 2)) << x << ", " << y;

    UINT width = 0, height = 0;
    WORD bpp = 0;
    // A static call that reports size and depth through its reference arguments.
    ASSERT_TRUE(CImage::ReadBMPHeader(path, width, height, bpp));
    EXPECT_EQ(width, 9u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(bpp, 1);
    std::remove(path.c_str());
}

TEST(ImageFiles, CraftedFilesAreRefusedAndLeaveThePictureUnchanged)
{
    const std::vector<BYTE> palette = GreyPalette();
    // A 4-wide 8-bit row needs no padding, so two rows fill exactly the 8 bytes the header gives:
    // 1078 + 8 = 1086.
    const std::vector<BYTE> rows4x2(8, 7);
    // Builds an 18-byte TGA header laid out like the one WriteTGA produces: type 3, no colour map,
    // origin 0, width and height, 16 bits per pixel and descriptor 0.
    auto tgaHeader = [](int width, int height) {
        std::vector<BYTE> h = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        Append16(h, static_cast<uint32_t>(width));
        Append16(h, static_cast<uint32_t>(height));
        h.insert(h.end(), {16, 0});
        return h;
    };
    // Takes the bytes by value, so each case changes its own copy of the good file.
    auto withByte = [](std::vector<BYTE> bytes, size_t at, BYTE value) {
        bytes[at] = value;
        return bytes;
    };
    const std::vector<BYTE> goodTga = Concat({tgaHeader(2, 1), {1, 2, 3, 4}});
    const std::vector<BYTE> goodBmp = Concat({BmpHeader(1086, 1078, 4, 2, 8, 8, 256), palette, rows4x2});

    struct Case {
        const char* name;
        bool tga;
        std::vector<BYTE> bytes;
    };
    // Each case spoils one thing in a good file; the 65535 × 65535 cases claim far more pixel
    // bytes than the file holds.
    const Case cases[] = {
        {"empty BMP", false, {}},
        {"BMP magic only", false, {'B', 'M', 0, 0}},
        {"truncated BMP header", false, std::vector<BYTE>(goodBmp.begin(), goodBmp.begin() + 30)},
        {"wrong magic", false, withByte(goodBmp, 1, 'X')},
        {"BMP rows shorter than the header says", false, std::vector<BYTE>(goodBmp.begin(), goodBmp.end() - 1)},
        {"BMP palette missing", false, BmpHeader(1086, 1078, 4, 2, 8, 8, 256)},
        {"BMP width 0", false, Concat({BmpHeader(1086, 1078, 0, 2, 8, 8, 256), palette, rows4x2})},
        {"BMP height 0", false, Concat({BmpHeader(1086, 1078, 4, 0, 8, 8, 256), palette, rows4x2})},
        {"BMP 65536 wide", false, Concat({BmpHeader(1086, 1078, 65536, 1, 8, 8, 256), palette, rows4x2})},
        {"BMP negative height (top-down)", false, Concat({BmpHeader(1086, 1078, 4, -2, 8, 8, 256), palette, rows4x2})},
        {"BMP 65535 × 65535 in a small file", false, Concat({BmpHeader(1086, 1078, 65535, 65535, 8, 8, 256), palette, rows4x2})},
        {"empty TGA", true, {}},
        {"truncated TGA header", true, std::vector<BYTE>(goodTga.begin(), goodTga.begin() + 10)},
        {"TGA identification length", true, withByte(goodTga, 0, 1)},
        {"TGA colour map", true, withByte(goodTga, 1, 1)},
        {"TGA byte 2 = 2 (colour picture)", true, withByte(goodTga, 2, 2)},
        {"TGA origin not 0", true, withByte(goodTga, 9, 1)},
        {"TGA 8 bits per pixel", true, withByte(goodTga, 16, 8)},
        {"TGA descriptor", true, withByte(goodTga, 17, 0x20)},
        {"TGA width 0", true, Concat({tgaHeader(0, 1), {1, 2, 3, 4}})},
        {"TGA pixels shorter than the header says", true, Concat({tgaHeader(2, 1), {1, 2, 3}})},
        {"TGA 65535 × 65535 in a small file", true, Concat({tgaHeader(65535, 65535), {1, 2, 3, 4}})},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath("crafted");
        WriteBytes(path, c.bytes);
        for (BYTE depth : {1, 8, 16}) {
            // TGA files are read here only into 16-bit pictures, so the other depths are skipped
            // for them.
            if (c.tga && depth != 16) continue;
            CImage image = PictureOf(depth, {{1, 0, 1}, {0, 1, 1}});
            // A copy taken before the read, so a failed read that touched the pixels, size or
            // depth would show.
            const CImage before = image;
            CString why;
            const bool read = c.tga ? image.ReadTGA(path, &why) : image.ReadBMP(path, 0, false, &why);
            EXPECT_FALSE(read) << c.name;
            EXPECT_FALSE(why.empty()) << c.name;
            EXPECT_TRUE(SamePicture(image, before)) << c.name;
        }
        std::remove(path.c_str());
    }
    // The good files of the table are read.
    for (const Case& good : {Case{"good TGA", true, goodTga}, Case{"good BMP", false, goodBmp}}) {
        const std::string path = TempPath("good");
        WriteBytes(path, good.bytes);
        // A 16-bit 1×1 start suits both files: ReadTGA takes the file's size, and mode 0
        // re-creates the smaller picture for the BMP.
        CImage image(1, 1, true, 16);
        EXPECT_TRUE(good.tga ? image.ReadTGA(path) : image.ReadBMP(path, 0, false)) << good.name;
        std::remove(path.c_str());
    }
    CImage image(1, 1, true, 16);
    CString why;
    // Paths that don't exist must fail as well; only the result is checked here.
    EXPECT_FALSE(image.ReadTGA(TempPath("does-not-exist.tga"), &why));
    EXPECT_FALSE(image.ReadBMP(TempPath("does-not-exist.bmp"), 0, false, &why));
}

TEST(ImageFiles, WritersReportFilesThatCannotBeCreatedWithTheReason)
{
    // Both writers must fail and put the system's error text for the failed create into why.
    const CImage image = PictureOf(16, {{1}});
    CString why;
    EXPECT_FALSE(image.WriteTGA("/nonexistent-folder/x.tga", &why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_FALSE(image.WriteBMP("/nonexistent-folder/x.bmp", CRect(), &why));
    EXPECT_EQ(why, "No such file or directory");
}

// Pictures were written in place: a full disk or a kill left a truncated picture where a good one
// was, a failed write a 0-byte file, and the message gave no reason.
TEST(ImageFiles, AFailedPictureWriteDestroyedTheOldPicture)
{
    const std::string tga = TempPath("old.tga"), bmp = TempPath("old.bmp");
    const CImage old = PictureOf(16, {{1, 2}, {3, 4}});
    ASSERT_TRUE(old.WriteTGA(tga));
    ASSERT_TRUE(old.WriteBMP(bmp));
    const std::vector<BYTE> oldTga = ReadBytes(tga), oldBmp = ReadBytes(bmp);

    // The file size limit stands in for a full disk.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past 1000 bytes fails with "File too large" and doesn't
        // kill the child; a 100×100 16-bit picture needs 20,000 bytes of pixels.
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const CImage big(100, 100, true, 16);
        CString tgaWhy, bmpWhy;
        // && skips the BMP write when the TGA write succeeds, so refused is true only if both
        // writes fail.
        const bool refused = !big.WriteTGA(tga, &tgaWhy) && !big.WriteBMP(bmp, CRect(), &bmpWhy);
        ::_exit(refused && tgaWhy == "File too large" && bmpWhy == "File too large" ? 0 : 1);
    }
    // Starts at -1, so the check below can't pass on a status that was never filled.
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The old files must be byte for byte as before: the failed writes must not have replaced
    // them.
    EXPECT_EQ(ReadBytes(tga), oldTga);
    EXPECT_EQ(ReadBytes(bmp), oldBmp);
    std::remove(tga.c_str());
    std::remove(bmp.c_str());
}

// A FIFO given as a picture hung the reader; a directory was "not a BMP file".
TEST(ImageFiles, AFifoOrDirectoryAsAPictureHungOrWasMisnamed)
{
    // Opening a FIFO for reading blocks until a writer appears, so both readers must refuse it by
    // its type; WriteTGA must refuse it too.
    const std::string fifo = TempPath("fifo.tga");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CImage image(1, 1, true, 16);
    CString why;
    EXPECT_FALSE(image.ReadTGA(fifo, &why));
    EXPECT_EQ(why, "Not a regular file");
    EXPECT_FALSE(image.ReadBMP(fifo, 0, false, &why));
    EXPECT_EQ(why, "Not a regular file");
    EXPECT_FALSE(image.WriteTGA(fifo, &why));
    EXPECT_EQ(why, "Not a regular file");
    std::remove(fifo.c_str());
    // The temporary directory must be refused with the system's text for a directory.
    EXPECT_FALSE(image.ReadBMP(::testing::TempDir(), 0, false, &why));
    EXPECT_EQ(why, "Is a directory");
}

TEST(BmpWriter, IgnoresBytesBeyondTheRowAndPadsWithZeros)
{
    const std::string path = TempPath("writer.bmp");
    CBmpWriter writer;
    const COLORREF palette[1] = {RGB(1, 2, 3)};
    ASSERT_TRUE(writer.Open(path, 2, 1, 1, palette, false));
    for (BYTE b : {9, 8, 7, 6, 5}) writer.Put(b);
    writer.EndRow();
    ASSERT_TRUE(writer.Close());
    // The header gives width 2, height 1 and one palette entry, so rows start at 54 + 4 = 58;
    // RGB(1, 2, 3) is stored blue first as 3, 2, 1, 0, only 9 and 8 of the five bytes fit the row,
    // and zeros pad it to 4 bytes.
    EXPECT_EQ(ReadBytes(path), Concat({BmpHeader(62, 58, 2, 1, 8, 4, 1), {3, 2, 1, 0}, {9, 8, 0, 0}}));
    std::remove(path.c_str());
}

}  // namespace
