#pragma once
// Drawing: pens, brushes, 32-bit bitmaps and the abstract device context. The device context
// keeps the drawing state (selected pen and brush, current position, viewport origin, clip box)
// and leaves the drawing itself to its implementations: the Qt one (src/qt), the recording one
// for tests (RecordingDC.h), and later a software raster into a bitmap.
// Coordinates given to drawing calls are logical: device = logical + viewport origin.

#include "framework/Geometry.h"
#include "framework/Object.h"
#include "framework/String.h"

#include <vector>

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

// Raster operations of the blits (only the copy is supported).
constexpr DWORD SRCCOPY = 0x00CC0020;

// GetClipBox results.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
};

// What a pen draws with (the state a device context records).
struct PenInfo {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = RGB(0, 0, 0);
    bool operator==(const PenInfo& o) const { return style == o.style && width == o.width && color == o.color; }
    bool operator!=(const PenInfo& o) const { return !(*this == o); }
};

struct BrushInfo {
    bool null = false;  // hollow: shapes are not filled
    COLORREF color = RGB(255, 255, 255);
    bool operator==(const BrushInfo& o) const { return null == o.null && (null || color == o.color); }
    bool operator!=(const BrushInfo& o) const { return !(*this == o); }
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    bool CreatePen(int style, int width, COLORREF color);
    const PenInfo& GetInfo() const { return m_Info; }

private:
    PenInfo m_Info;
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    bool CreateSolidBrush(COLORREF color);
    static CBrush Null();
    const BrushInfo& GetInfo() const { return m_Info; }

private:
    BrushInfo m_Info;
};

// A 32-bit bitmap: rows from the top, each pixel 0x00RRGGBB (in memory: blue, green, red, 0).
// What text is drawn with: the character height in device pixels, fixed-pitch or proportional.
struct FontInfo {
    int height = 16;
    bool fixedPitch = false;
    bool bold = false;
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    CFont() = default;
    CFont(int height, bool fixedPitch, bool bold = false) { CreateFont(height, fixedPitch, bold); }
    bool CreateFont(int height, bool fixedPitch, bool bold = false);
    const FontInfo& GetInfo() const { return m_Info; }

private:
    FontInfo m_Info;
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    CBitmap() = default;
    CBitmap(int width, int height) { CreateBitmap(width, height); }
    // A black bitmap of that size (negative sizes count as 0).
    bool CreateBitmap(int width, int height);
    void DeleteObject() { CreateBitmap(0, 0); }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    CSize GetSize() const { return {m_Width, m_Height}; }
    bool IsEmpty() const { return m_Pixels.empty(); }

    uint32_t* GetBits() { return m_Pixels.data(); }
    const uint32_t* GetBits() const { return m_Pixels.data(); }
    uint32_t GetPixel(int x, int y) const { return m_Pixels[static_cast<size_t>(y) * m_Width + x]; }
    void SetPixel(int x, int y, uint32_t pixel) { m_Pixels[static_cast<size_t>(y) * m_Width + x] = pixel; }

    // Conversion between COLORREF (0x00BBGGRR) and pixels (0x00RRGGBB).
    static constexpr uint32_t PixelOf(COLORREF c)
    {
        return static_cast<uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
    }
    static constexpr COLORREF ColorOf(uint32_t pixel)
    {
        return RGB(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                   static_cast<int>(pixel & 0xFF));
    }

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint32_t> m_Pixels;
};

class CDC {
public:
    CDC();
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Selection returns the object selected before (select it again to restore).
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CGdiObject* SelectStockObject(int index);
    CFont* SelectObject(CFont* font);
    const FontInfo& GetCurrentFont() const { return m_Font; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_TextColor; }
    const PenInfo& GetCurrentPen() const { return m_Pen; }
    const BrushInfo& GetCurrentBrush() const { return m_Brush; }

    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(CPoint origin) { return SetViewportOrg(origin.x, origin.y); }
    CPoint OffsetViewportOrg(int dx, int dy) { return SetViewportOrg(m_ViewportOrg.x + dx, m_ViewportOrg.y + dy); }
    CPoint GetViewportOrg() const { return m_ViewportOrg; }
    void DPtoLP(CPoint* points, int count = 1) const;
    void DPtoLP(CRect* rect) const;
    void LPtoDP(CPoint* points, int count = 1) const;
    void LPtoDP(CRect* rect) const;

    // The visible part of the drawing surface, in logical coordinates.
    int GetClipBox(CRect* rect) const;
    // Set by the creator of the device context (the area being painted), in device coordinates.
    void SetDeviceClip(const CRect& deviceRect) { m_DeviceClip = deviceRect; }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_Position; }
    bool LineTo(int x, int y);
    bool LineTo(CPoint p) { return LineTo(p.x, p.y); }
    bool Polyline(const CPoint* points, int count);
    bool Polygon(const CPoint* points, int count);
    bool Ellipse(int x1, int y1, int x2, int y2) { return Ellipse(CRect(x1, y1, x2, y2)); }
    bool Ellipse(const CRect& rect);
    bool Rectangle(int x1, int y1, int x2, int y2) { return Rectangle(CRect(x1, y1, x2, y2)); }
    bool Rectangle(const CRect& rect);
    void FillSolidRect(const CRect& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color) { FillSolidRect(CRect(x, y, x + cx, y + cy), color); }
    void FillRect(const CRect& rect, CBrush* brush);
    // A one-pixel frame inside rect in the brush's colour.
    void FrameRect(const CRect& rect, CBrush* brush);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(CPoint p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    // Copies (SRCCOPY) a part of a bitmap; StretchBlt scales it to the destination size.
    bool BitBlt(int x, int y, int width, int height, const CBitmap& source, int xSrc, int ySrc, DWORD rop = SRCCOPY);
    bool StretchBlt(int x, int y, int width, int height, const CBitmap& source, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, DWORD rop = SRCCOPY);
    // One line of text in the current font, its top left corner at (x, y).
    bool TextOut(int x, int y, const CString& text);
    // The size the text takes in the current font.
    CSize GetTextExtent(const CString& text) const { return MeasureText(text); }

protected:
    // The drawing primitives, in logical coordinates, with the current pen and brush.
    virtual void DrawLine(CPoint from, CPoint to) = 0;
    virtual void DrawPolyline(const std::vector<CPoint>& points) = 0;
    virtual void DrawPolygon(const std::vector<CPoint>& points) = 0;
    virtual void DrawEllipse(const CRect& rect) = 0;
    virtual void DrawRectangle(const CRect& rect) = 0;
    virtual void DrawFill(const CRect& rect, COLORREF color) = 0;
    virtual void DrawFrame(const CRect& rect, COLORREF color) = 0;
    virtual void DrawPixel(CPoint point, COLORREF color) = 0;
    virtual void DrawBitmap(const CRect& destination, const CBitmap& source, const CRect& sourceRect) = 0;
    // Text needs the glyphs of a windowing system: a device context without one draws none and
    // measures every character as a cell of 6/10 of the font height.
    virtual void DrawText(CPoint /*topLeft*/, const CString& /*text*/) {}
    virtual CSize MeasureText(const CString& text) const;
    // Told after the viewport origin changed (implementations that translate their surface).
    virtual void ViewportChanged() {}

private:
    PenInfo m_Pen;
    BrushInfo m_Brush;
    CPen* m_pPenObject;
    CBrush* m_pBrushObject;
    FontInfo m_Font;
    COLORREF m_TextColor = RGB(0, 0, 0);
    CFont* m_pFontObject = nullptr;
    CPoint m_Position;
    CPoint m_ViewportOrg;
    CRect m_DeviceClip;
};
