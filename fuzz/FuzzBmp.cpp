// A BMP file read in each mode (re-create, keep the size, tile) into each depth, one- or eight-bit
// as asked: the first byte chooses, the rest is the file. A refused file leaves the picture as it
// was; an accepted one writes, reads back and writes again to the same bytes.

#include "FuzzSupport.h"

#include "imaging/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int mode = data[0] % 3;
    const bool monochrome = (data[0] >> 2) & 1;
    const BYTE depths[3] = {1, 8, 16};
    const BYTE depth = depths[(data[0] >> 3) % 3];
    const std::string path = fuzz::Directory() + "in.bmp";
    fuzz::WriteFile(path, data + 1, size - 1);

    CImage picture(3, 2, true, depth);
    if (depth == 1) picture.SetBit(1, 1, true);
    else if (depth == 8) picture.Set8(1, 1, 200);
    else picture.Set16(1, 1, 50000);
    WORD marked = 0;
    picture.GetPixel16(1, 1, marked);
    CString why;
    if (!picture.ReadBMP(path, mode, monochrome, &why)) {
        WORD value = 0;
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(picture.Width() == 3 && picture.Height() == 2 && picture.Depth() == depth);
        FUZZ_CHECK(picture.GetPixel16(1, 1, value) && value == marked);
        return 0;
    }
    const std::string first = fuzz::Directory() + "first.bmp", second = fuzz::Directory() + "second.bmp";
    FUZZ_CHECK(picture.WriteBMP(first));
    CImage again(0, 0, true, depth == 1 ? 1 : 8);
    FUZZ_CHECK(again.ReadBMP(first, 0, depth == 1, &why));
    FUZZ_CHECK(again.WriteBMP(second));
    FUZZ_CHECK(fuzz::ReadFile(first) == fuzz::ReadFile(second));
    return 0;
}
