/*
 * Records the drawing primitives as a list of DrawCall values. Each override asks Record for a new
 * entry that already holds the current pen, brush and viewport origin, then fills in its own
 * arguments. ToString renders one call as a single text line for test output, and CallsOf picks
 * the calls of one kind.
 */
#include "framework/RecordingDC.h"

namespace {
const char* KindName(DrawCall::Kind kind)
{
    switch (kind) {
    case DrawCall::Line: return "Line";
    case DrawCall::Polyline: return "Polyline";
    case DrawCall::Polygon: return "Polygon";
    case DrawCall::Ellipse: return "Ellipse";
    case DrawCall::Rectangle: return "Rectangle";
    case DrawCall::Fill: return "Fill";
    case DrawCall::Frame: return "Frame";
    case DrawCall::Pixel: return "Pixel";
    case DrawCall::Bitmap: return "Bitmap";
    case DrawCall::Text: return "Text";
    }
    // Reached only by a value outside the enum, such as one produced by a cast.
    return "?";
}
}  // namespace

CString DrawCall::ToString() const
{
    CString s = KindName(kind);
    for (const CPoint& p : points) s += Format(" (%d,%d)", p.x, p.y);
    // Only the rectangle-based kinds print rect: Ellipse, Rectangle, Fill, Frame and Bitmap.
    if (kind != Line && kind != Polyline && kind != Polygon && kind != Pixel && kind != Text)
        s += Format(" [%d,%d,%d,%d]", rect.left, rect.top, rect.right, rect.bottom);
    if (kind == Bitmap)
        s += Format(" from [%d,%d,%d,%d] of %dx%d", source.left, source.top, source.right, source.bottom,
                    bitmapSize.cx, bitmapSize.cy);
    // For example, text "Hi" in a 12-high fixed font adds: "Hi" height 12 fixed.
    if (kind == Text) s += Format(" \"%s\" height %d%s", text.c_str(), font.height, font.fixedPitch ? " fixed" : "");
    // Color is printed only for the kinds whose overrides set it; for the others it stays 0.
    if (kind == Fill || kind == Frame || kind == Pixel || kind == Text) s += Format(" color %06X", color);
    s += Format(" pen %d/%d/%06X", pen.style, pen.width, pen.color);
    s += brush.null ? CString(" brush null") : Format(" brush %06X", brush.color);
    // The origin is printed only when it is not (0,0), so most lines leave it out.
    if (viewportOrg != CPoint()) s += Format(" origin (%d,%d)", viewportOrg.x, viewportOrg.y);
    return s;
}

std::ostream& operator<<(std::ostream& out, const DrawCall& call)
{
    return out << call.ToString();
}

std::vector<DrawCall> CRecordingDC::CallsOf(DrawCall::Kind kind) const
{
    std::vector<DrawCall> calls;
    // Copies the matching calls, so the result stays valid after Clear or after more drawing.
    for (const DrawCall& c : m_Calls)
        if (c.kind == kind) calls.push_back(c);
    return calls;
}

DrawCall& CRecordingDC::Record(DrawCall::Kind kind)
{
    DrawCall call;
    call.kind = kind;
    call.pen = GetCurrentPen();
    call.brush = GetCurrentBrush();
    call.viewportOrg = GetViewportOrg();
    // The returned reference points into m_Calls and can dangle after the next push_back, so each
    // override fills it in before anything else is recorded.
    m_Calls.push_back(call);
    return m_Calls.back();
}

void CRecordingDC::DrawLine(CPoint from, CPoint to)
{
    Record(DrawCall::Line).points = {from, to};
}

void CRecordingDC::DrawPolyline(const std::vector<CPoint>& points)
{
    Record(DrawCall::Polyline).points = points;
}

void CRecordingDC::DrawPolygon(const std::vector<CPoint>& points)
{
    Record(DrawCall::Polygon).points = points;
}

void CRecordingDC::DrawEllipse(const CRect& rect)
{
    Record(DrawCall::Ellipse).rect = rect;
}

void CRecordingDC::DrawRectangle(const CRect& rect)
{
    Record(DrawCall::Rectangle).rect = rect;
}

void CRecordingDC::DrawFill(const CRect& rect, COLORREF color)
{
    DrawCall& call = Record(DrawCall::Fill);
    call.rect = rect;
    call.color = color;
}

void CRecordingDC::DrawFrame(const CRect& rect, COLORREF color)
{
    DrawCall& call = Record(DrawCall::Frame);
    call.rect = rect;
    call.color = color;
}

void CRecordingDC::DrawPixel(CPoint point, COLORREF color)
{
    DrawCall& call = Record(DrawCall::Pixel);
    call.points = {point};
    call.color = color;
}

void CRecordingDC::DrawBitmap(const CRect& destination, const CBitmap& source, const CRect& sourceRect)
{
    DrawCall& call = Record(DrawCall::Bitmap);
    call.rect = destination;
    call.source = sourceRect;
    // Only the source bitmap's size is kept, not its pixels.
    call.bitmapSize = source.GetSize();
}

void CRecordingDC::DrawText(CPoint topLeft, const CString& text)
{
    DrawCall& call = Record(DrawCall::Text);
    call.points = {topLeft};
    call.text = text;
    // Text also captures the font and text colour in effect, which Record does not store.
    call.font = GetCurrentFont();
    call.color = GetTextColor();
}
