// A 16-bit TGA file. A refused file leaves the picture as it was; an accepted one is written back
// as the very bytes of its header and pixels, and reads back to the same picture.

#include "FuzzSupport.h"

#include "imaging/Image.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::Directory() + "in.tga";
    fuzz::WriteFile(path, data, size);
    CImage picture(2, 1, true, 16);
    picture.Set16(1, 0, 4242);
    CString why;
    if (!picture.ReadTGA(path, &why)) {
        WORD value = 0;
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(picture.Width() == 2 && picture.Height() == 1 && picture.GetPixel16(1, 0, value) && value == 4242);
        return 0;
    }
    const std::string written = fuzz::Directory() + "out.tga";
    FUZZ_CHECK(picture.WriteTGA(written));
    const std::vector<uint8_t> bytes = fuzz::ReadFile(written);
    FUZZ_CHECK(bytes.size() == 18 + 2 * picture.PixelCount() && bytes.size() <= size);
    FUZZ_CHECK(std::memcmp(bytes.data(), data, bytes.size()) == 0);
    CImage again(0, 0, false, 16);
    FUZZ_CHECK(again.ReadTGA(written, &why));
    FUZZ_CHECK(again.PixelCount() == picture.PixelCount() &&
               std::memcmp(again.Buffer16(), picture.Buffer16(), 2 * picture.PixelCount()) == 0);
    return 0;
}
