#pragma once
// Picture export: a window's client area, painted as it is shown into a bitmap in memory, written
// as an uncompressed device-independent bitmap file ("Morvax%04i.BMP" of the run's export).

#include "framework/DC.h"
#include "framework/String.h"

#include <vector>

class CWnd;

// Compression codes of the bitmap information header.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

// Size of the information header and of the file header.
constexpr size_t kBitmapInfoHeaderSize = 40;
constexpr size_t kBitmapFileHeaderSize = 14;

// Paints the window's client area into bitmap (sized to it) through the window's own drawing
// code; false for a window without client area.
bool RenderWindow(CWnd& window, CBitmap& bitmap);

// The device-independent form of bitmap: information header, no colour table (32 bits per pixel),
// rows bottom-up. Empty when the compression cannot be produced (only BI_RGB can).
std::vector<BYTE> DDBToDIB(const CBitmap& bitmap, DWORD compression);

// Writes the file header ("BM", file size, offset of the bits) and the DIB; false when the file
// cannot be created or written.
bool WriteDIB(const CString& fileName, const std::vector<BYTE>& dib);

// The client area of window as it is shown into a BMP file; false when nothing was written.
bool SaveWindowAsBitmap(const CString& fileName, CWnd& window);
