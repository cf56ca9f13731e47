// Picture files of CImage: 16-bit grey TGA and 1- or 8-bit BMP. Readers check every size in a
// header against the bytes in the file before they allocate or change anything.

#include "imaging/BmpWriter.h"
#include "imaging/Image.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Reads and writes CImage pictures as uncompressed 16-bit grey TGA files and as 1- or 8-bit
// paletted BMP files. Each reader opens only regular files and decodes the fixed header with the
// little-endian helpers. It then compares the sizes the header implies against BytesLeft before it
// allocates anything or touches the picture. BMP reading goes through BmpLayout, which fixes the
// row size and padding, and BmpRowSource, which hands out rows bottom row first. ReadBMP turns
// each file pixel into the picture's own depth and can then tile the result over the picture.
constexpr size_t kTgaHeaderBytes = 18;
constexpr size_t kBmpHeaderBytes = 54;
// Pixel data below this size is read in one block, larger pictures row by row.
constexpr uint64_t kOneBlockBytes = 65000;

// Lets File close the stream with fclose when it goes out of scope, so every early return in the
// readers closes the file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Always returns false, so a refusal is written as one return statement; why is left untouched
// when it is null.
bool Fail(CString* why, const char* reason)
{
    if (why) *why = reason;
    return false;
}

// A picture file opened for reading: a regular file only (a FIFO would block, a directory is no
// picture); null with the system's reason.
std::FILE* OpenPictureFile(const CString& path, CString* why)
{
    std::string reason;
    std::FILE* file = OpenRegularFileStream(path, &reason);
    if (!file && why) *why = reason;
    return file;
}

// Decodes byte by byte, so the result does not depend on the machine's byte order: the bytes 0x34,
// 0x12 give 0x1234.
uint16_t Le16(const BYTE* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}
uint32_t Le32(const BYTE* at)
{
    return Le16(at) | static_cast<uint32_t>(Le16(at + 2)) << 16;
}

// Bytes from the current position to the end of the file (the position is kept).
uint64_t BytesLeft(std::FILE* f)
{
    // Any failure of ftell or fseek gives 0, which makes every size check that follows refuse the
    // file.
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end > here ? static_cast<uint64_t>(end - here) : 0;
}

// The layout of a BMP file as the reader expects it: header, palette of 2 or 256 entries, then
// rows of row bytes plus padding, bottom row first.
struct BmpLayout {
    UINT width = 0, height = 0;
    WORD bitsPerPixel = 0;
    bool monochrome = false;
    // rowBytes is one byte per pixel, or one bit per pixel rounded up to whole bytes when
    // monochrome; padding brings each row to a multiple of 4 bytes.
    size_t rowBytes = 0, padding = 0;
    size_t RowStride() const { return rowBytes + padding; }
    uint64_t DataBytes() const { return static_cast<uint64_t>(RowStride()) * height; }
    // The palette is taken to follow the 54-byte header directly, 4 bytes per entry: pixel data at
    // offset 62 or 1078. The header's own offset field is not read.
    long DataOffset() const { return static_cast<long>(kBmpHeaderBytes + 4 * (monochrome ? 2 : 256)); }
};

// Reads and checks the header; monochrome < 0 takes it from the header's bits per pixel.
bool ReadBmpLayout(std::FILE* f, int monochrome, BmpLayout& layout, CString* why)
{
    BYTE header[kBmpHeaderBytes];
    const size_t got = std::fread(header, 1, sizeof header, f);
    // Fewer than 10 bytes or a wrong signature counts as no BMP at all; only after that is a short
    // read reported as truncation.
    if (got < 10 || header[0] != 'B' || header[1] != 'M') return Fail(why, "not a BMP file");
    if (got < sizeof header) return Fail(why, "the header is truncated");
    const int32_t width = static_cast<int32_t>(Le32(header + 18));
    const int32_t height = static_cast<int32_t>(Le32(header + 22));
    // Both sizes are read as signed, so a negative height (a top-down file) is refused along with
    // zero and sizes above 65535.
    if (width <= 0 || width > 65535 || height <= 0 || height > 65535)
        return Fail(why, "width or height out of range (1 to 65535, rows bottom-up)");
    layout.width = static_cast<UINT>(width);
    layout.height = static_cast<UINT>(height);
    layout.bitsPerPixel = Le16(header + 28);
    // When the caller passes 0 or 1, the row layout follows that choice, not the header's bits per
    // pixel.
    layout.monochrome = monochrome < 0 ? layout.bitsPerPixel == 1 : monochrome != 0;
    layout.rowBytes = layout.monochrome ? (layout.width + 7) / 8 : layout.width;
    // Example: width 10 monochrome gives 2 row bytes, 2 bytes of padding, stride 4; width 10
    // otherwise gives 10 row bytes, 2 of padding, stride 12.
    layout.padding = (4 - layout.rowBytes % 4) % 4;
    // BytesLeft is measured from just after the header, so the palette bytes count too; extra
    // bytes at the end of the file are allowed.
    const uint64_t needed = static_cast<uint64_t>(layout.DataOffset()) - kBmpHeaderBytes + layout.DataBytes();
    if (BytesLeft(f) < needed) return Fail(why, "the file is shorter than its header says");
    return true;
}

// Hands out the rows of the pixel data in file order: from one block for small pictures, otherwise
// read from the file one at a time.
class BmpRowSource {
public:
    // Seeks to the pixel data. Data under kOneBlockBytes is read whole and the file is closed at
    // once; otherwise one buffer of one stride is kept and the file stays open.
    BmpRowSource(File file, const BmpLayout& layout) : m_File(std::move(file)), m_Stride(layout.RowStride())
    {
        std::fseek(m_File.get(), layout.DataOffset(), SEEK_SET);
        m_WholeBlock = layout.DataBytes() < kOneBlockBytes;
        if (m_WholeBlock) {
            m_Bytes.resize(static_cast<size_t>(layout.DataBytes()));
            m_Ok = std::fread(m_Bytes.data(), 1, m_Bytes.size(), m_File.get()) == m_Bytes.size();
            m_File.reset();
        } else {
            m_Bytes.resize(m_Stride);
        }
    }
    bool Ok() const { return m_Ok; }
    // Row r, asked for in order 0, 1, ...; null when the file could not be read.
    const BYTE* Row(UINT r)
    {
        if (!m_Ok) return nullptr;
        // In block mode any r works. In streaming mode r is ignored and each call reads the next
        // stride into the same buffer, so rows must be asked for strictly in order and each
        // pointer used before the next call.
        if (m_WholeBlock) return m_Bytes.data() + static_cast<size_t>(r) * m_Stride;
        m_Ok = std::fread(m_Bytes.data(), 1, m_Stride, m_File.get()) == m_Stride;
        return m_Ok ? m_Bytes.data() : nullptr;
    }

private:
    File m_File;
    size_t m_Stride;
    bool m_WholeBlock = false;
    bool m_Ok = true;
    std::vector<BYTE> m_Bytes;
};

bool PlaneOfDepthPresent(const CImage& image)
{
    switch (image.Depth()) {
    // Any depth other than 1, 8 or 16 counts as having no plane.
    case 1: return image.BitBuffer() != nullptr;
    case 8: return image.Buffer8() != nullptr;
    case 16: return image.Buffer16() != nullptr;
    default: return false;
    }
}

}  // namespace

bool CImage::WriteTGA(const CString& path, CString* why) const
{
    // Sizes above 65535 cannot be stored in the header's 16-bit fields.
    if (m_Depth != 16 || !m_pBuffer16 || m_Width > 65535 || m_Height > 65535)
        return Fail(why, "the picture is not a 16-bit picture of at most 65535 × 65535");
    AtomicFileWriter file;
    if (!file.Open(path, why)) return false;
    // Byte 2 holds image type 3, bytes 3 to 11 stay zero, width and height go little-endian into
    // bytes 12 to 15, and byte 16 holds 16 bits per pixel; ReadTgaHeader accepts exactly this
    // form.
    BYTE header[kTgaHeaderBytes] = {0, 0, 3};
    header[12] = static_cast<BYTE>(m_Width);
    header[13] = static_cast<BYTE>(m_Width >> 8);
    header[14] = static_cast<BYTE>(m_Height);
    header[15] = static_cast<BYTE>(m_Height >> 8);
    header[16] = 16;
    bool ok = file.Write(header, sizeof header);
    std::vector<BYTE> row(static_cast<size_t>(m_Width) * 2);
    // Rows go out in plane order, row 0 first, each pixel low byte first, and ReadTGA reads them
    // back in the same order. The loop stops at the first failed write.
    for (UINT y = 0; y < m_Height && ok; ++y) {
        const WORD* from = m_pBuffer16 + static_cast<size_t>(y) * m_Width;
        for (UINT x = 0; x < m_Width; ++x) {
            row[2 * x] = static_cast<BYTE>(from[x]);
            row[2 * x + 1] = static_cast<BYTE>(from[x] >> 8);
        }
        ok = file.Write(row.data(), row.size());
    }
    return file.Commit(why);
}

namespace {

// The header of a 16-bit grey TGA file, checked against the bytes after it; the file is left at
// the first pixel.
bool ReadTgaHeader(std::FILE* file, UINT& width, UINT& height, CString* why)
{
    BYTE header[kTgaHeaderBytes];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return Fail(why, "the header is truncated");
    // Every header byte that WriteTGA leaves zero must be zero, so only files in that form are
    // accepted.
    const bool zerosOk = std::all_of(header + 3, header + 12, [](BYTE b) { return b == 0; });
    if (header[0] != 0 || header[1] != 0 || header[2] != 3 || !zerosOk || header[16] != 16 || header[17] != 0)
        return Fail(why, "not a 16-bit grey TGA file");
    width = Le16(header + 12);
    height = Le16(header + 14);
    if (width == 0 || height == 0) return Fail(why, "width or height is 0");
    // Trailing bytes after the pixels are allowed; fewer than width · height · 2 bytes are not.
    if (BytesLeft(file) < static_cast<uint64_t>(width) * height * 2)
        return Fail(why, "the file is shorter than its header says");
    return true;
}

}  // namespace

bool CImage::ReadTGAHeader(const CString& path, UINT& width, UINT& height, CString* why)
{
    File file(OpenPictureFile(path, why));
    return file && ReadTgaHeader(file.get(), width, height, why);
}

bool CImage::ReadTGA(const CString& path, CString* why)
{
    if (m_Depth != 16) return Fail(why, "the picture is not 16-bit");
    File file(OpenPictureFile(path, why));
    if (!file) return false;
    UINT width = 0, height = 0;
    if (!ReadTgaHeader(file.get(), width, height, why)) return false;
    const size_t pixels = static_cast<size_t>(width) * height;

    // All rows in one read straight into the plane; the file's little-endian values need putting
    // in the machine's order (in place) only on a big-endian machine.
    std::unique_ptr<WORD[]> plane(new WORD[pixels]);
    BYTE* bytes = reinterpret_cast<BYTE*>(plane.get());
    // On a short read, unique_ptr frees the new plane and the picture keeps its old size and
    // plane.
    if (std::fread(bytes, 1, pixels * 2, file.get()) != pixels * 2) return Fail(why, "read error");
    if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        for (size_t i = 0; i < pixels; ++i) plane[i] = Le16(bytes + 2 * i);
    // The size changes only after every pixel has been read.
    m_Width = width;
    m_Height = height;
    m_WordsPerRow = static_cast<WORD>((width + 31) / 32);
    AdoptPlane16(plane.release());
    return true;
}

bool CImage::WriteBMP(const CString& path, CRect rect, CString* why) const
{
    const LONG lastX = static_cast<LONG>(m_Width) - 1, lastY = static_cast<LONG>(m_Height) - 1;
    // Right and bottom are inclusive. Edges past the picture are pulled in, and a left or top that
    // is negative or beyond the opposite edge becomes 0. Example: (5, −3, 900, 100) on a 640 × 480
    // picture becomes (5, 0, 639, 100).
    if (rect.IsRectEmpty()) rect = CRect(0, 0, lastX, lastY);
    if (rect.right > lastX) rect.right = lastX;
    if (rect.bottom > lastY) rect.bottom = lastY;
    if (rect.left < 0 || rect.left > rect.right) rect.left = 0;
    if (rect.top < 0 || rect.top > rect.bottom) rect.top = 0;
    // A rectangle left of or above the picture keeps no pixel.
    if (rect.right < rect.left || rect.bottom < rect.top || !PlaneOfDepthPresent(*this))
        return Fail(why, "the picture has no pixels to write");
    const UINT width = static_cast<UINT>(rect.right - rect.left + 1);
    const UINT height = static_cast<UINT>(rect.bottom - rect.top + 1);

    CBmpWriter writer;
    if (m_Depth == 1) {
        const COLORREF palette[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};
        if (!writer.Open(path, width, height, 2, palette, true, why)) return false;
        // BMP rows are stored bottom row first, so y runs from the bottom edge up.
        for (LONG y = rect.bottom; y >= rect.top; --y) {
            BYTE packed = 0;
            int bits = 0;
            for (LONG x = rect.left; x <= rect.right; ++x) {
                // The leftmost pixel goes into the most significant bit. A width of 10 gives one
                // full byte, then 2 bits shifted up by 6 into the high end of a second byte.
                packed = static_cast<BYTE>(packed << 1 | GetBit(static_cast<WORD>(x), static_cast<WORD>(y)));
                if (++bits == 8) {
                    writer.Put(packed);
                    packed = 0;
                    bits = 0;
                }
            }
            if (bits > 0) writer.Put(static_cast<BYTE>(packed << (8 - bits)));
            writer.EndRow();
        }
    } else {
        COLORREF palette[256];
        for (int i = 0; i < 256; ++i) palette[i] = RGB(i, i, i);
        if (!writer.Open(path, width, height, 256, palette, false, why)) return false;
        for (LONG y = rect.bottom; y >= rect.top; --y) {
            const size_t row = static_cast<size_t>(y) * m_Width;
            for (LONG x = rect.left; x <= rect.right; ++x)
                writer.Put(m_Depth == 16 ? static_cast<BYTE>(m_pBuffer16[row + x] >> 8) : m_pBuffer8[row + x]);
            writer.EndRow();
        }
    }
    return writer.Close(why);
}

bool CImage::ReadBMPHeader(const CString& path, UINT& width, UINT& height, WORD& bitsPerPixel, CString* why)
{
    File file(OpenPictureFile(path, why));
    if (!file) return false;
    BmpLayout layout;
    // -1 takes monochrome from the header's bits per pixel, so the reported values describe the
    // file as it is.
    if (!ReadBmpLayout(file.get(), -1, layout, why)) return false;
    width = layout.width;
    height = layout.height;
    bitsPerPixel = layout.bitsPerPixel;
    return true;
}

bool CImage::ReadBMP(const CString& path, int mode, bool monochrome, CString* why)
{
    if (m_Depth != 1 && m_Depth != 8 && m_Depth != 16) return Fail(why, "the picture has no depth to read into");
    File file(OpenPictureFile(path, why));
    if (!file) return false;
    BmpLayout layout;
    // Here the caller's flag, not the header, decides how the rows are decoded.
    if (!ReadBmpLayout(file.get(), monochrome ? 1 : 0, layout, why)) return false;

    // The file moves into the row source, which closes it once the block is read or when ReadBMP
    // returns.
    BmpRowSource rows(std::move(file), layout);
    if (!rows.Ok()) return Fail(why, "read error");
    const UINT fileWidth = layout.width, fileHeight = layout.height;
    // The picture is re-created at the file's size, contents undefined, when it has no plane of
    // its depth or when, in mode 0, the file is wider or taller. A smaller file in mode 0 lands in
    // the top-left corner of the existing picture.
    if (!PlaneOfDepthPresent(*this) || (mode == 0 && (fileWidth > m_Width || fileHeight > m_Height)))
        Create(fileWidth, fileHeight, false);

    // Each file pixel is taken as a grey level (or a set bit) and stored in the picture's depth.
    const UINT columns = std::min(fileWidth, m_Width);
    for (UINT r = 0; r < fileHeight; ++r) {
        // Every file row is read, even rows that fall below the picture, because the streaming
        // source only moves forward.
        const BYTE* row = rows.Row(r);
        if (!row) return Fail(why, "read error");
        const UINT y = fileHeight - 1 - r;
        if (y >= m_Height) continue;
        const size_t start = static_cast<size_t>(y) * m_Width;
        for (UINT x = 0; x < columns; ++x) {
            // Monochrome bits are read most significant first: x = 10 reads bit 5 of row byte 1.
            const bool bit = layout.monochrome && (row[x >> 3] >> (7 - (x & 7)) & 1);
            const BYTE grey = layout.monochrome ? (bit ? 255 : 0) : row[x];
            switch (m_Depth) {
            case 1: SetBit(static_cast<WORD>(x), static_cast<WORD>(y), grey != 0); break;
            case 8: m_pBuffer8[start + x] = grey; break;
            // An 8-bit grey goes to the high byte (200 becomes 51200); a monochrome bit becomes
            // 65535 or 0.
            default: m_pBuffer16[start + x] = layout.monochrome ? (bit ? 65535 : 0) : static_cast<WORD>(grey << 8); break;
            }
        }
    }
    if (mode == 2) {
        // Tiling right first completes the rows that came from the file, so TileDown can then copy
        // whole finished rows.
        if (fileWidth < m_Width) TileRight(fileWidth, std::min(fileHeight, m_Height));
        if (fileHeight < m_Height) TileDown(fileHeight);
    }
    return true;
}

void CImage::TileRight(UINT fileWidth, UINT rows)
{
    for (UINT y = 0; y < rows; ++y) {
        const size_t start = static_cast<size_t>(y) * m_Width;
        // Copying from x − fileWidth, which is already filled because x runs left to right,
        // repeats the file's columns with period fileWidth. With fileWidth 3, column 7 takes
        // column 4, which took column 1.
        for (UINT x = fileWidth; x < m_Width; ++x) {
            switch (m_Depth) {
            case 1: SetBit(static_cast<WORD>(x), static_cast<WORD>(y), GetBit(static_cast<WORD>(x - fileWidth), static_cast<WORD>(y))); break;
            case 8: m_pBuffer8[start + x] = m_pBuffer8[start + x - fileWidth]; break;
            default: m_pBuffer16[start + x] = m_pBuffer16[start + x - fileWidth]; break;
            }
        }
    }
}

void CImage::TileDown(UINT fileHeight)
{
    // Row y takes row y − fileHeight, which is already complete, so the file's rows repeat
    // downwards; the bit plane is copied one row of words at a time.
    for (UINT y = fileHeight; y < m_Height; ++y) {
        switch (m_Depth) {
        case 1:
            std::copy_n(m_pBitBuffer + static_cast<size_t>(y - fileHeight) * m_WordsPerRow, m_WordsPerRow,
                        m_pBitBuffer + static_cast<size_t>(y) * m_WordsPerRow);
            break;
        case 8:
            std::copy_n(m_pBuffer8 + static_cast<size_t>(y - fileHeight) * m_Width, m_Width,
                        m_pBuffer8 + static_cast<size_t>(y) * m_Width);
            break;
        default:
            std::copy_n(m_pBuffer16 + static_cast<size_t>(y - fileHeight) * m_Width, m_Width,
                        m_pBuffer16 + static_cast<size_t>(y) * m_Width);
            break;
        }
    }
}
