/*
 * Captures a window by letting it paint into a memory bitmap, turns that bitmap into the bytes of
 * an uncompressed 32-bit DIB, and writes them after a file header. SaveWindowAsBitmap runs these
 * three steps in that order and fails as soon as one of them yields nothing.
 */
#include "datapoint/PictureExport.h"

#include "framework/BitmapDC.h"
#include "framework/Wnd.h"

#include <cstdio>

namespace {

// Writes little-endian, low byte first, as the bitmap headers store their fields; only the low 16
// bits of value are written.
void PutWord(std::vector<BYTE>& out, uint32_t value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void PutDword(std::vector<BYTE>& out, uint32_t value)
{
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

}  // namespace

bool RenderWindow(CWnd& window, CBitmap& bitmap)
{
    CRect client;
    window.GetClientRect(&client);
    if (client.IsRectEmpty()) return false;
    bitmap.CreateBitmap(client.Width(), client.Height());
    // The window paints now, into memory: what is captured is what the window shows at this moment.
    CBitmapDC dc(bitmap);
    window.Paint(dc);
    return true;
}

std::vector<BYTE> DDBToDIB(const CBitmap& bitmap, DWORD compression)
{
    std::vector<BYTE> dib;
    if (compression != BI_RGB || bitmap.IsEmpty()) return dib;
    constexpr uint32_t bits = 32;
    const uint32_t width = static_cast<uint32_t>(bitmap.GetWidth()), height = static_cast<uint32_t>(bitmap.GetHeight());
    // Rows are padded to 4 bytes, which at 32 bits is always width × 4. For example, width 3 gives
    // (96 + 31) / 32 × 4 = 12.
    const uint32_t rowBytes = (width * bits + 31) / 32 * 4;
    const uint32_t imageSize = rowBytes * height;
    dib.reserve(kBitmapInfoHeaderSize + imageSize);
    PutDword(dib, kBitmapInfoHeaderSize);
    PutDword(dib, width);
    PutDword(dib, height);
    PutWord(dib, 1);  // planes
    PutWord(dib, bits);
    PutDword(dib, compression);
    PutDword(dib, imageSize);
    for (int i = 0; i < 4; ++i) PutDword(dib, 0);  // resolution, colours used and important
    // Rows bottom-up; each pixel blue, green, red, 0.
    for (uint32_t y = height; y-- > 0;) {
        // The bitmap's bits run top-down with a stride of width pixels, so counting y down from
        // height - 1 gives the DIB's bottom-up order.
        const uint32_t* row = bitmap.GetBits() + static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) PutDword(dib, row[x] & 0x00FFFFFF);
    }
    return dib;
}

bool WriteDIB(const CString& fileName, const std::vector<BYTE>& dib)
{
    if (dib.size() < kBitmapInfoHeaderSize) return false;
    const uint32_t headerSize = dib[0] | dib[1] << 8 | dib[2] << 16 | static_cast<uint32_t>(dib[3]) << 24;
    // The bit count follows size, width, height and planes, at offset 14. Only depths of 8 bits or
    // less have a colour table, so at 32 bits the pixel data starts at 14 + 40 = 54.
    const uint32_t bitCount = dib[14] | dib[15] << 8;
    const uint32_t colours = bitCount <= 8 ? 1u << bitCount : 0;
    std::vector<BYTE> header;
    PutWord(header, 0x4D42);  // "BM"
    PutDword(header, static_cast<uint32_t>(dib.size() + kBitmapFileHeaderSize));
    PutWord(header, 0);
    PutWord(header, 0);
    PutDword(header, static_cast<uint32_t>(kBitmapFileHeaderSize + headerSize + colours * 4));

    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                   std::fwrite(dib.data(), 1, dib.size(), file) == dib.size();
    // fclose runs even after a failed write, and any failure removes the file.
    written = std::fclose(file) == 0 && written;
    if (!written) std::remove(fileName.c_str());
    return written;
}

bool SaveWindowAsBitmap(const CString& fileName, CWnd& window)
{
    CBitmap bitmap;
    if (!RenderWindow(window, bitmap)) return false;
    const std::vector<BYTE> dib = DDBToDIB(bitmap, BI_RGB);
    return !dib.empty() && WriteDIB(fileName, dib);
}
