#pragma once
// CImage: the one picture type (camera, detection and intermediate pictures) in depth 1 (bit plane),
// 8 or 16 bits per pixel, with its whole-picture operations, picture files (16-bit TGA, 1- and 8-bit
// BMP) and the filters that turn a cell picture into a detection picture.

#include "framework/Geometry.h"
#include "framework/Object.h"
#include "framework/String.h"

#include <cstddef>
#include <cstdint>

class Histogram;

class CImage : public CObject {
public:
    // An empty 16-bit picture (0 × 0, no plane).
    CImage();
    // Sets both depths to depth (1, 8 or 16), then Create.
    CImage(UINT width, UINT height, bool clear = true, BYTE depth = 16);
    CImage(const CImage& other);
    CImage& operator=(const CImage& other);
    ~CImage() override;

    // Releases every plane and allocates the plane of the current depth; contents undefined
    // unless clear.
    void Create(UINT width, UINT height, bool clear);

    UINT Width() const { return m_Width; }
    UINT Height() const { return m_Height; }
    BYTE Depth() const { return m_Depth; }
    // The depth in which the picture is stored and used (1 marks a detection picture to be packed).
    BYTE StorageDepth() const { return m_StorageDepth; }
    void SetStorageDepth(BYTE depth) { m_StorageDepth = depth; }
    WORD WordsPerRow() const { return m_WordsPerRow; }
    size_t PixelCount() const { return static_cast<size_t>(m_Width) * m_Height; }
    // The maximum value of the depth: 1, 255 or 65535.
    WORD White() const;

    // The largest picture the program makes, in bytes: more than any camera delivers and any screen
    // shows; a larger one is refused with its size instead of being allocated.
    static constexpr uint64_t kLargestPictureBytes = uint64_t{512} << 20;

    // The planes, row by row (index x + y · width; bit plane: words per row per row); null when the
    // depth does not use them.
    WORD* Buffer16() { return m_pBuffer16; }
    const WORD* Buffer16() const { return m_pBuffer16; }
    BYTE* Buffer8() { return m_pBuffer8; }
    const BYTE* Buffer8() const { return m_pBuffer8; }
    DWORD* BitBuffer() { return m_pBitBuffer; }
    const DWORD* BitBuffer() const { return m_pBitBuffer; }

    // Pixel access without bounds checks: callers keep (x, y) inside the picture.
    WORD Get16(WORD x, WORD y) const { return m_pBuffer16[Index(x, y)]; }
    void Set16(WORD x, WORD y, WORD value) { m_pBuffer16[Index(x, y)] = value; }
    BYTE Get8(WORD x, WORD y) const { return m_pBuffer8[Index(x, y)]; }
    void Set8(WORD x, WORD y, BYTE value) { m_pBuffer8[Index(x, y)] = value; }
    // Bit plane: bit x mod 32 (least significant = leftmost pixel) of word x / 32 of the row.
    bool GetBit(WORD x, WORD y) const { return (BitWord(x, y) >> (x & 31)) & 1u; }
    void SetBit(WORD x, WORD y, bool set) { set ? BitOn(x, y) : BitOff(x, y); }
    void BitOn(WORD x, WORD y) { BitWord(x, y) |= 1u << (x & 31); }
    void BitOff(WORD x, WORD y) { BitWord(x, y) &= ~(1u << (x & 31)); }
    // The pixel on the 16-bit scale; false when (x, y) lies outside the picture.
    bool GetPixel16(WORD x, WORD y, WORD& value) const;

    // Whole-picture operations.
    void Clear();
    void FillWhite();                 // depth 8 or 16
    void Shift(int n);                // 16-bit: left by n bits when n ≥ 1, else right by −n
    void FlipVertical();              // 16-bit: row y becomes row height−1−y
    void ConvertTo8();                // from 16: the high byte
    void ConvertTo16();               // from 8: v·256; from 1: 65535 or 0
    void ConvertToBinary();           // from 8 or 16: a set bit for every non-zero value
    double Mean() const;              // 16-bit: mean of all pixels (0 for an empty picture)
    void AddSaturating(const CImage& other);  // 16-bit, same size: min(65535, own + other)
    // 16-bit: bins of the high bytes, total = width · height.
    void Histogram(::Histogram& histogram) const;
    // Own pixel (x−x1, y−y1) = source pixel (x, y) for x in [x1, x2), y in [y1, y2); same depth.
    void CopyRegion(LONG x1, LONG y1, LONG x2, LONG y2, const CImage& source);
    // Depth 8 or 16, same depth: own pixel (x0+i, y0+j) = source pixel (i, j), or OR-ed into it.
    void Paste(LONG x0, LONG y0, const CImage& source);
    void PasteOr(LONG x0, LONG y0, const CImage& source);

    // Contrast stretches with the histogram cut at contrast / 1,000,000 of the peak count (8-bit
    // pictures in ContrastInPlace: / 100,000). They return false and change nothing (neither the
    // picture nor low and high) when the cut finds no range (low ≥ high).
    bool ContrastTo8(LONG contrast, WORD& low, WORD& high);  // 16-bit in, 8-bit out
    // Histogram over [x1, x2) × [y1, y2) only, whole picture stretched, depth kept.
    bool ContrastInPlace(LONG contrast, WORD& low, WORD& high, LONG x1, LONG y1, LONG x2, LONG y2);

    // Picture files. Readers refuse (false, picture unchanged) anything but a regular file whose
    // header fits the bytes in it; why, when given, receives the reason. Writers replace a file only
    // once the new one is complete; they return false, with the system's reason, when it could not
    // be written (the old file is then unchanged).
    bool WriteTGA(const CString& path, CString* why = nullptr) const;
    bool ReadTGA(const CString& path, CString* why = nullptr);  // into a 16-bit picture
    // The size in a TGA file's header (the same checks as ReadTGA).
    static bool ReadTGAHeader(const CString& path, UINT& width, UINT& height, CString* why = nullptr);
    // rect: right and bottom inclusive; an empty rectangle means the whole picture.
    bool WriteBMP(const CString& path, CRect rect = CRect(), CString* why = nullptr) const;
    // mode 0: re-create at the file's size when the file does not fit; 1: keep the picture's size;
    // 2: keep the size and tile the file's picture over it.
    bool ReadBMP(const CString& path, int mode, bool monochrome, CString* why = nullptr);
    // The size and bits per pixel in a BMP file's header (the same checks as ReadBMP).
    static bool ReadBMPHeader(const CString& path, UINT& width, UINT& height, WORD& bitsPerPixel,
                              CString* why = nullptr);

    // Filters, on 8- and 16-bit pictures (binary pictures are left alone). White = 255 or 65535.
    // Edge filter step: destination (16-bit, same size) pixel (x + n/2, y + n/2) = |Σ kernel(i, j) ·
    // this(x+i, y+j) / divisor| limited to 65535, for x < width − n and y < height − n; the other
    // destination pixels keep their values. kernel: n · n weights row by row (see EdgeKernel).
    void Convolve(WORD n, const int* kernel, WORD divisor, CImage& destination) const;
    // Box-mean threshold of a 16-bit source of the same size, for x and y in [r, side − r): white when
    // the (2r+1)² mean (area in 16-bit arithmetic) exceeds t, else 0 (depth 8) or unchanged (16).
    void BoxThreshold(WORD r, LONG t, const CImage& source);
    // The b outermost rows and columns set to value (16-bit scale; value / 256 on depth 8).
    void CropBorders(WORD b, WORD value);
    // One in-place pass closing black gaps of width below 2d between white pixels.
    void FillGaps(WORD d);
    // Blackens every 4-connected non-black region whose fill count is below n.
    void EraseSmallerThan(DWORD n);
    // White exactly on the black regions whose fill count exceeds s, black elsewhere.
    void FloodFillOutside(DWORD s);
    // The b outermost columns, then rows, repeat the pixels just inside them (top rows: row b+1).
    void ExtendBorders(WORD b);
    // White where the pixel equals v, 0 elsewhere.
    void SelectValue(WORD v);
    // Region fills from (x, y), 4-connected, values in the picture's own depth. BoundaryFill paints
    // the region of pixels differing from newValue, ReplaceFill the region of pixels equal to
    // oldValue. count: pixels taken from the fill stack (1 + the adjacent pixel pairs of the region;
    // a pixel pushed twice counts twice). Nothing happens (count 0) outside the picture or on a
    // binary picture.
    void BoundaryFill(WORD x, WORD y, WORD newValue, uint64_t& count);
    void ReplaceFill(WORD x, WORD y, WORD newValue, WORD oldValue, uint64_t& count);

    void AssertValid() const override;

private:
    size_t Index(WORD x, WORD y) const { return x + static_cast<size_t>(y) * m_Width; }
    DWORD& BitWord(WORD x, WORD y) { return m_pBitBuffer[(x >> 5) + static_cast<size_t>(y) * m_WordsPerRow]; }
    DWORD BitWord(WORD x, WORD y) const { return m_pBitBuffer[(x >> 5) + static_cast<size_t>(y) * m_WordsPerRow]; }
    void ReleasePlanes();
    void CopyFrom(const CImage& other);
    // Replaces the plane of the current depth (the others are released).
    void AdoptPlane16(WORD* plane);
    void AdoptPlane8(BYTE* plane);
    void AdoptBitPlane(DWORD* plane);
    // Stretches every pixel through a table of the current depth's values.
    void ApplyTable8(const BYTE* table);
    void ApplyTable16(const WORD* table);
    template <typename Paste>
    void PasteWith(LONG x0, LONG y0, const CImage& source, Paste paste);
    void TileRight(UINT fileWidth, UINT rows);
    void TileDown(UINT fileHeight);

    // Fields in the order of the picture's layout.
    BYTE m_StorageDepth = 16;
    BYTE* m_pBuffer8 = nullptr;
    WORD m_WordsPerRow = 0;
    DWORD* m_pBitBuffer = nullptr;
    BYTE m_Depth = 16;
    UINT m_Height = 0;
    UINT m_Width = 0;
    WORD* m_pBuffer16 = nullptr;
};
