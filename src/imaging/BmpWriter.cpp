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

CBmpWriter::~CBmpWriter()
{
    Close();
}

bool CBmpWriter::Open(const CString& path, UINT width, UINT height, UINT colourCount, const COLORREF* palette,
                      bool monochrome)
{
    Close();
    m_Failed = false;
    m_File = std::fopen(path.c_str(), "wb");
    if (!m_File) return false;
    m_RowBytes = monochrome ? (width + 7) / 8 : width;
    const size_t padding = (4 - m_RowBytes % 4) % 4;
    m_Row.assign(m_RowBytes + padding, 0);
    m_Position = 0;
    const uint32_t pictureSize = static_cast<uint32_t>((m_RowBytes + padding) * height);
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
        bytes.insert(bytes.end(), {static_cast<BYTE>(GetBValue(c)), static_cast<BYTE>(GetGValue(c)),
                                   static_cast<BYTE>(GetRValue(c)), 0});
    }
    m_Failed = std::fwrite(bytes.data(), 1, bytes.size(), m_File) != bytes.size();
    return true;
}

void CBmpWriter::EndRow()
{
    if (m_File && std::fwrite(m_Row.data(), 1, m_Row.size(), m_File) != m_Row.size()) m_Failed = true;
    m_Position = 0;
}

bool CBmpWriter::Close()
{
    if (!m_File) return false;
    if (std::fclose(m_File) != 0) m_Failed = true;
    m_File = nullptr;
    m_Row.clear();
    return !m_Failed;
}
