/*
 * Streams a BMP through an atomic file writer. Open writes the header and palette, each row is
 * filled with Put and written by EndRow, and Close commits the file. Header fields are written
 * little-endian byte by byte.
 */
#include "imaging/BmpWriter.h"

namespace {

void Put16(BYTE* at, uint32_t v)
{
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE* at, uint32_t v)
{
    Put16(at, v);
    Put16(at + 2, v >> 16);
}

}  // namespace

CBmpWriter::~CBmpWriter() = default;

bool CBmpWriter::Open(const CString& path, UINT width, UINT height, UINT colourCount, const COLORREF* palette,
                      bool monochrome, CString* why)
{
    m_Open = m_File.Open(path, why);
    if (!m_Open) return false;
    // At one bit per pixel, 8 pixels share a byte. For example, width 10 gives 2 row bytes plus 2
    // padding bytes, which makes 4.
    m_RowBytes = monochrome ? (width + 7) / 8 : width;
    const size_t padding = (4 - m_RowBytes % 4) % 4;
    m_Row.assign(m_RowBytes + padding, 0);
    m_Position = 0;
    const uint32_t pictureSize = static_cast<uint32_t>((m_RowBytes + padding) * height);
    // The pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry.
    const uint32_t offset = 54 + 4 * colourCount;

    BYTE header[54] = {'B', 'M'};
    Put32(header + 2, pictureSize + offset);
    Put32(header + 10, offset);
    Put32(header + 14, 40);
    Put32(header + 18, width);
    Put32(header + 22, height);
    Put16(header + 26, 1);
    Put16(header + 28, monochrome ? 1 : 8);
    Put32(header + 34, pictureSize);
    Put32(header + 46, colourCount);
    Put32(header + 50, colourCount);
    std::vector<BYTE> bytes(header, header + sizeof header);
    for (UINT i = 0; i < colourCount; ++i) {
        const COLORREF c = palette[i];
        // Each palette entry is stored as blue, green, red and a zero byte.
        bytes.insert(bytes.end(), {static_cast<BYTE>(GetBValue(c)), static_cast<BYTE>(GetGValue(c)),
                                   static_cast<BYTE>(GetRValue(c)), 0});
    }
    m_File.Write(bytes.data(), bytes.size());
    return true;
}

void CBmpWriter::EndRow()
{
    // The whole row buffer is written, including the padding. m_Row is not cleared, so bytes not
    // Put in a row keep the previous row's values.
    if (m_Open) m_File.Write(m_Row.data(), m_Row.size());
    m_Position = 0;
}

bool CBmpWriter::Close(CString* why)
{
    if (!m_Open) return false;
    m_Open = false;
    m_Row.clear();
    return m_File.Commit(why);
}
