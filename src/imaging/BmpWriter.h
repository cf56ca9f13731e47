#pragma once
// Writes a BMP file row by row: header, palette, then rows bottom-up, each padded to 4 bytes. The
// file replaces an existing one only once it is complete.

#include "framework/String.h"
#include "framework/Types.h"
#include "platform/FileSystem.h"

#include <vector>

class CBmpWriter {
public:
    CBmpWriter() = default;
    CBmpWriter(const CBmpWriter&) = delete;
    CBmpWriter& operator=(const CBmpWriter&) = delete;
    ~CBmpWriter();

    // Creates the file and writes header and palette (colourCount values red + green·256 +
    // blue·65536). monochrome: one bit per pixel, else one byte. False, with the reason, when the
    // file cannot be created.
    bool Open(const CString& path, UINT width, UINT height, UINT colourCount, const COLORREF* palette, bool monochrome,
              CString* why = nullptr);
    // Puts the next byte of the row; bytes beyond the row length are ignored.
    void Put(BYTE value)
    {
        if (m_Position < m_RowBytes) m_Row[m_Position] = value;
        ++m_Position;
    }
    // Writes the row bytes and the padding and starts the next row.
    void EndRow();
    // Puts the finished file in place; false, with the reason, when any write failed.
    bool Close(CString* why = nullptr);

    UINT RowBytes() const { return static_cast<UINT>(m_Row.size()); }

private:
    AtomicFileWriter m_File;
    bool m_Open = false;
    std::vector<BYTE> m_Row;  // row bytes followed by the padding (always 0)
    size_t m_RowBytes = 0;
    size_t m_Position = 0;
};
