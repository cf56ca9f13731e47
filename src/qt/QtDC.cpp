/*
 * Implements the framework's drawing calls on a QPainter. Each shape call first selects the
 * current pen and brush from the CDC state into the painter, then draws in integer device pixels.
 * The constructor keeps the painter's transform as a base, and ViewportChanged puts the
 * framework's viewport origin in front of it. Rectangles are normalised, and Qt outlines are
 * shrunk by one pixel so that shapes cover [left, right) and [top, bottom). Text uses a desktop
 * font at the current font's pixel height and is placed by its top edge, not its baseline.
 */
#include "qt/QtDC.h"

#include "qt/QtText.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPolygon>

namespace {

// Any style not listed here, including solid and unknown values, becomes a solid line.
Qt::PenStyle ToQtPenStyle(int style)
{
    switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

QPolygon ToQPolygon(const std::vector<CPoint>& points)
{
    // The polygon is sized up front so that each point is set by its index rather than appended.
    QPolygon polygon(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    return polygon;
}

// A normalised rectangle; the framework's shapes cover [left, right) and [top, bottom).
QRect Normalized(const CRect& rect)
{
    // Swapped corners are flipped first, so a rectangle with left 10 and right 4 becomes left 4
    // and right 10.
    CRect r = rect;
    r.NormalizeRect();
    return ToQRect(r);
}

}  // namespace

// Copies the part row by row. Source rows are GetWidth() pixels apart, so row y of the part starts
// at (part.top + y) * width + part.left. OR-ing in 0xFF000000 sets the alpha byte and keeps the
// colour bytes. The part must lie inside the bitmap, because nothing here clips it.
QImage OpaqueImage(const CBitmap& source, const CRect& part)
{
    QImage opaque(part.Width(), part.Height(), QImage::Format_RGB32);
    for (int y = 0; y < part.Height(); ++y) {
        const uint32_t* from = source.GetBits() + static_cast<size_t>(part.top + y) * source.GetWidth() + part.left;
        auto* to = reinterpret_cast<uint32_t*>(opaque.scanLine(y));
        for (int x = 0; x < part.Width(); ++x) to[x] = from[x] | 0xFF000000u;
    }
    return opaque;
}

// The painter's transform at construction becomes the base that viewport origins are added to.
// Only a reference to the painter is kept, so the painter must outlive this object.
CQtDC::CQtDC(QPainter& painter, const QRect& deviceClip) : m_Painter(painter), m_BaseTransform(painter.transform())
{
    SetDeviceClip(FromQRect(deviceClip));
    // Antialiasing and smooth scaling are off, so lines land on whole pixels and scaled bitmaps
    // repeat pixels instead of blending them.
    m_Painter.setRenderHint(QPainter::Antialiasing, false);
    m_Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void CQtDC::ViewportChanged()
{
    const CPoint origin = GetViewportOrg();
    // The translation is multiplied first, so it applies before the base transform: with origin
    // (5, 3), the point (0, 0) goes to (5, 3) and then through the base.
    m_Painter.setTransform(QTransform::fromTranslate(origin.x, origin.y) * m_BaseTransform);
}

void CQtDC::UsePen()
{
    const PenInfo& info = GetCurrentPen();
    QPen pen(ToQColor(info.color));
    pen.setStyle(ToQtPenStyle(info.style));
    pen.setWidth(info.width);
    // Pens wider than one pixel get round caps to match their round joins; widths of 0 or 1 keep
    // square caps.
    pen.setCapStyle(info.width > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    m_Painter.setPen(pen);
    // The brush is cleared so that lines and polylines never fill; UsePenAndBrush sets it again
    // afterwards.
    m_Painter.setBrush(Qt::NoBrush);
}

void CQtDC::UsePenAndBrush()
{
    UsePen();
    const BrushInfo& brush = GetCurrentBrush();
    m_Painter.setBrush(brush.null ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush.color)));
}

void CQtDC::DrawLine(CPoint from, CPoint to)
{
    UsePen();
    m_Painter.drawLine(from.x, from.y, to.x, to.y);
}

void CQtDC::DrawPolyline(const std::vector<CPoint>& points)
{
    UsePen();
    m_Painter.drawPolyline(ToQPolygon(points));
}

void CQtDC::DrawPolygon(const std::vector<CPoint>& points)
{
    UsePenAndBrush();
    // With odd-even filling, regions covered twice stay unfilled, such as the centre of a
    // five-pointed star.
    m_Painter.drawPolygon(ToQPolygon(points), Qt::OddEvenFill);
}

void CQtDC::DrawEllipse(const CRect& rect)
{
    const QRect r = Normalized(rect);
    // An empty rectangle draws nothing. A Qt outline of a QRect reaches one pixel past its right
    // and bottom edges, so the rectangle is shrunk by one to stay inside [left, right) and [top,
    // bottom).
    if (r.isEmpty()) return;
    UsePenAndBrush();
    m_Painter.drawEllipse(r.adjusted(0, 0, -1, -1));
}

void CQtDC::DrawRectangle(const CRect& rect)
{
    const QRect r = Normalized(rect);
    if (r.isEmpty()) return;
    const BrushInfo& brush = GetCurrentBrush();
    // The brush fills the whole rectangle, and the outline is drawn over it afterwards. A null pen
    // stops after the fill.
    if (!brush.null) m_Painter.fillRect(r, ToQColor(brush.color));
    if (GetCurrentPen().style == PS_NULL) return;
    UsePen();
    m_Painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void CQtDC::DrawFill(const CRect& rect, COLORREF color)
{
    m_Painter.fillRect(Normalized(rect), ToQColor(color));
}

void CQtDC::DrawFrame(const CRect& rect, COLORREF color)
{
    const QRect r = Normalized(rect);
    if (r.isEmpty()) return;
    const QColor c = ToQColor(color);
    // Four one-pixel strips are drawn. For a rectangle 10 wide starting at 0, r.right() is 9, so
    // the strips lie on the last column and row inside the rectangle.
    m_Painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    m_Painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    m_Painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    m_Painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void CQtDC::DrawPixel(CPoint point, COLORREF color)
{
    // fillRect ignores the pen, so the dot stays one pixel whatever the current pen's width or
    // style.
    m_Painter.fillRect(QRect(point.x, point.y, 1, 1), ToQColor(color));
}

void CQtDC::DrawBitmap(const CRect& destination, const CBitmap& source, const CRect& sourceRect)
{
    // An empty destination, source rectangle or bitmap draws nothing, which also keeps the
    // divisions below away from zero widths.
    if (destination.IsRectEmpty() || sourceRect.IsRectEmpty() || source.IsEmpty()) return;
    CRect part;
    // The request is clipped to the bitmap; a source rectangle wholly outside it draws nothing.
    if (!part.IntersectRect(sourceRect, CRect(0, 0, source.GetWidth(), source.GetHeight()))) return;
    // The destination of the part of the source that exists.
    const double scaleX = static_cast<double>(destination.Width()) / sourceRect.Width();
    const double scaleY = static_cast<double>(destination.Height()) / sourceRect.Height();
    // The clipped part goes where it would have landed in the full scaling. Example: source left
    // -10, width 100, and destination 0..200 give a scale of 2; the part starts at source x 0, so
    // it lands at destination x 20.
    const QRectF target(destination.left + (part.left - sourceRect.left) * scaleX,
                        destination.top + (part.top - sourceRect.top) * scaleY, part.Width() * scaleX,
                        part.Height() * scaleY);
    // The part shown is copied once, then drawn in one call.
    const QImage opaque = OpaqueImage(source, part);
    m_Painter.drawImage(target, opaque);
}

QFont CQtDC::CurrentQFont() const
{
    const FontInfo& info = GetCurrentFont();
    // The desktop's system font of the matching kind is used; the TypeWriter hint steers font
    // substitution towards fixed-pitch families.
    QFont font = QFontDatabase::systemFont(info.fixedPitch ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    if (info.fixedPitch) font.setStyleHint(QFont::TypeWriter);
    // Pixel size is used, not point size, so the height is the framework's font height in device
    // pixels.
    font.setPixelSize(info.height);
    font.setBold(info.bold);
    return font;
}

void CQtDC::DrawText(CPoint topLeft, const CString& text)
{
    const QFont font = CurrentQFont();
    m_Painter.setFont(font);
    m_Painter.setPen(ToQColor(GetTextColor()));
    // drawText expects a baseline, so the ascent, measured on the painter's device, is added to
    // the framework's top edge.
    m_Painter.drawText(topLeft.x, topLeft.y + QFontMetrics(font, m_Painter.device()).ascent(), ToQString(text));
}

CSize CQtDC::MeasureText(const CString& text) const
{
    const QFontMetrics metrics(CurrentQFont(), m_Painter.device());
    // The height is the font's line height, not the height of the text's ink, so every string in
    // one font measures equally tall.
    return CSize(metrics.horizontalAdvance(ToQString(text)), metrics.height());
}
