/*
 * Implements the drawing state that every device context shares: stock and default objects,
 * creating pens, brushes, fonts and bitmaps, selecting them, translating by the viewport origin,
 * and the public drawing calls. Each public call checks or converts its arguments and then hands
 * them to a virtual Draw primitive of the implementation. Selecting an object copies its info into
 * the context, and the primitives read those copies.
 */
#include "framework/DC.h"

#include <limits>

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)

namespace {
// Any index other than WHITE_PEN and NULL_PEN gives the black pen. Stock objects are function
// statics, created on first use and shared by all contexts.
CPen& StockPen(int index)
{
    static CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    static CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    static CPen null(PS_NULL, 1, RGB(0, 0, 0));
    return index == WHITE_PEN ? white : index == NULL_PEN ? null : black;
}

CBrush& StockBrush(int index)
{
    static CBrush white(RGB(255, 255, 255));
    static CBrush light(RGB(192, 192, 192));
    static CBrush gray(RGB(128, 128, 128));
    static CBrush dark(RGB(64, 64, 64));
    static CBrush black(RGB(0, 0, 0));
    static CBrush null = CBrush::Null();
    switch (index) {
    case LTGRAY_BRUSH: return light;
    case GRAY_BRUSH: return gray;
    case DKGRAY_BRUSH: return dark;
    case BLACK_BRUSH: return black;
    case NULL_BRUSH: return null;
    // Unknown indices, as well as WHITE_BRUSH, give the white brush.
    default: return white;
    }
}

CFont& DefaultFont()
{
    static CFont font(16, false);
    return font;
}

// A quarter of the int range leaves headroom, so offsetting the unlimited clip by a viewport
// origin cannot overflow.
constexpr int kUnlimited = std::numeric_limits<int>::max() / 4;
}  // namespace

bool CPen::CreatePen(int style, int width, COLORREF color)
{
    // Zero and negative widths are stored as 1.
    m_Info = PenInfo{style, width < 1 ? 1 : width, color};
    return true;
}

bool CBrush::CreateSolidBrush(COLORREF color)
{
    m_Info = BrushInfo{false, color};
    return true;
}

CBrush CBrush::Null()
{
    CBrush brush;
    brush.m_Info = BrushInfo{true, RGB(0, 0, 0)};
    return brush;
}

bool CFont::CreateFont(int height, bool fixedPitch, bool bold)
{
    m_Info.height = height < 1 ? 1 : height;
    m_Info.fixedPitch = fixedPitch;
    m_Info.bold = bold;
    return true;
}

bool CBitmap::CreateBitmap(int width, int height)
{
    // Both sizes must be positive, or the bitmap becomes 0 x 0: (5, -1) gives an empty bitmap, not
    // 5 x 0. All pixels start at 0, which is black.
    m_Width = width > 0 && height > 0 ? width : 0;
    m_Height = width > 0 && height > 0 ? height : 0;
    m_Pixels.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height), 0u);
    return true;
}

CDC::CDC()
    : m_pPenObject(&StockPen(BLACK_PEN)), m_pBrushObject(&StockBrush(WHITE_BRUSH)),
      m_DeviceClip(-kUnlimited, -kUnlimited, kUnlimited, kUnlimited)
{
    // The context keeps copies of the info. Calling CreatePen on a pen after selecting it
    // therefore changes nothing here until that pen is selected again.
    m_Pen = m_pPenObject->GetInfo();
    m_Brush = m_pBrushObject->GetInfo();
}

CPen* CDC::SelectObject(CPen* pen)
{
    CPen* previous = m_pPenObject;
    // A null pointer selects nothing and only reports the current pen.
    if (pen) {
        m_pPenObject = pen;
        m_Pen = pen->GetInfo();
    }
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* previous = m_pBrushObject;
    if (brush) {
        m_pBrushObject = brush;
        m_Brush = brush->GetInfo();
    }
    return previous;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    // Pen indices select a pen; every other index, unknown ones included, goes to StockBrush.
    if (index == WHITE_PEN || index == BLACK_PEN || index == NULL_PEN) return SelectObject(&StockPen(index));
    return SelectObject(&StockBrush(index));
}

CFont* CDC::SelectObject(CFont* font)
{
    // Before any font is selected, the default font is reported as the previous one. Its info
    // equals the initial m_Font.
    CFont* previous = m_pFontObject ? m_pFontObject : &DefaultFont();
    if (font) {
        m_pFontObject = font;
        m_Font = font->GetInfo();
    }
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF previous = m_TextColor;
    m_TextColor = color;
    return previous;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint previous = m_ViewportOrg;
    m_ViewportOrg = CPoint(x, y);
    // Implementations are told only when the origin really changes.
    if (previous != m_ViewportOrg) ViewportChanged();
    return previous;
}

void CDC::DPtoLP(CPoint* points, int count) const
{
    for (int i = 0; i < count; ++i) points[i] -= m_ViewportOrg;
}

void CDC::DPtoLP(CRect* rect) const
{
    rect->OffsetRect(-m_ViewportOrg.x, -m_ViewportOrg.y);
}

void CDC::LPtoDP(CPoint* points, int count) const
{
    for (int i = 0; i < count; ++i) points[i] += m_ViewportOrg;
}

void CDC::LPtoDP(CRect* rect) const
{
    rect->OffsetRect(m_ViewportOrg);
}

int CDC::GetClipBox(CRect* rect) const
{
    *rect = m_DeviceClip;
    // For example, device clip (0, 0, 100, 50) with origin (10, 20) reads as (-10, -20, 90, 30).
    DPtoLP(rect);
    return rect->IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint previous = m_Position;
    m_Position = CPoint(x, y);
    return previous;
}

bool CDC::LineTo(int x, int y)
{
    const CPoint to(x, y);
    DrawLine(m_Position, to);
    // The end point becomes the start of the next LineTo, so successive calls chain into connected
    // segments.
    m_Position = to;
    return true;
}

bool CDC::Polyline(const CPoint* points, int count)
{
    // Fewer than two points draw nothing and return false.
    if (count < 2) return false;
    DrawPolyline(std::vector<CPoint>(points, points + count));
    return true;
}

bool CDC::Polygon(const CPoint* points, int count)
{
    if (count < 2) return false;
    DrawPolygon(std::vector<CPoint>(points, points + count));
    return true;
}

bool CDC::Ellipse(const CRect& rect)
{
    DrawEllipse(rect);
    return true;
}

bool CDC::Rectangle(const CRect& rect)
{
    DrawRectangle(rect);
    return true;
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color)
{
    DrawFill(rect, color);
}

void CDC::FillRect(const CRect& rect, CBrush* brush)
{
    // A null pointer or a hollow brush draws nothing.
    if (brush && !brush->GetInfo().null) DrawFill(rect, brush->GetInfo().color);
}

void CDC::FrameRect(const CRect& rect, CBrush* brush)
{
    if (brush && !brush->GetInfo().null) DrawFrame(rect, brush->GetInfo().color);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    DrawPixel(CPoint(x, y), color);
    return color;
}

bool CDC::BitBlt(int x, int y, int width, int height, const CBitmap& source, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

bool CDC::StretchBlt(int x, int y, int width, int height, const CBitmap& source, int xSrc, int ySrc, int widthSrc,
                     int heightSrc, DWORD rop)
{
    // Only SRCCOPY is supported. Any other operation, or an empty source, draws nothing and
    // returns false.
    if (rop != SRCCOPY || source.IsEmpty()) return false;
    DrawBitmap(CRect(x, y, x + width, y + height), source, CRect(xSrc, ySrc, xSrc + widthSrc, ySrc + heightSrc));
    return true;
}

bool CDC::TextOut(int x, int y, const CString& text)
{
    if (!text.empty()) DrawText(CPoint(x, y), text);
    return true;
}

CSize CDC::MeasureText(const CString& text) const
{
    // Multiplying before dividing keeps precision: "abc" at height 16 gives 3 * 16 * 6 / 10 = 28
    // wide and 16 high.
    return CSize(static_cast<LONG>(text.size()) * m_Font.height * 6 / 10, m_Font.height);
}
