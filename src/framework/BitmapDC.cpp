/*
 * Draws GDI-style primitives straight into a CBitmap's 32-bit pixel array. Each operation converts
 * logical coordinates to device ones and limits itself to DeviceClip, the DC's clip box in device
 * units intersected with the bitmap. Pixels are written through three helpers: FillDeviceRect for
 * row fills, PenDot for a square pen stamp and PenLine for Bresenham lines. Fills use the current
 * brush unless it is null, outlines use the current pen unless its style is PS_NULL, and outlines
 * are drawn after fills so they lie on top.
 */
#include "framework/BitmapDC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CBitmapDC::CBitmapDC(CBitmap& target) : m_Target(target)
{
    SetDeviceClip(CRect(0, 0, target.GetWidth(), target.GetHeight()));
}

CRect CBitmapDC::DeviceClip() const
{
    CRect clip;
    GetClipBox(&clip);
    // The clip box is in logical units. Converted to device units and intersected with the bitmap,
    // it becomes empty when nothing is visible.
    LPtoDP(&clip);
    CRect drawable;
    drawable.IntersectRect(clip, CRect(0, 0, m_Target.GetWidth(), m_Target.GetHeight()));
    return drawable;
}

void CBitmapDC::FillDeviceRect(CRect rect, uint32_t pixel)
{
    rect.NormalizeRect();
    CRect area;
    if (!area.IntersectRect(rect, DeviceClip())) return;
    for (LONG y = area.top; y < area.bottom; ++y) {
        uint32_t* row = m_Target.GetBits() + static_cast<size_t>(y) * m_Target.GetWidth();
        std::fill(row + area.left, row + area.right, pixel);
    }
}

void CBitmapDC::PenDot(CPoint p, const CRect& clip, uint32_t pixel, int width)
{
    if (width <= 1) {
        if (clip.PtInRect(p)) m_Target.SetPixel(p.x, p.y, pixel);
        return;
    }
    // The stamp is width pixels square, with the extra pixel of an even width after p: width 3
    // covers p−1..p+1 and width 4 covers p−1..p+2.
    const int before = (width - 1) / 2;
    for (int y = p.y - before; y < p.y - before + width; ++y)
        for (int x = p.x - before; x < p.x - before + width; ++x)
            if (clip.PtInRect(CPoint(x, y))) m_Target.SetPixel(x, y, pixel);
}

void CBitmapDC::PenLine(CPoint from, CPoint to, const CRect& clip)
{
    const PenInfo& pen = GetCurrentPen();
    if (pen.style == PS_NULL) return;
    const uint32_t pixel = CBitmap::PixelOf(pen.color);
    // Bresenham; dashed styles draw solid.
    const int64_t dx = std::llabs(static_cast<int64_t>(to.x) - from.x);
    const int64_t dy = -std::llabs(static_cast<int64_t>(to.y) - from.y);
    const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    int64_t err = dx + dy;
    CPoint p = from;
    // Lines far outside the bitmap are not walked pixel by pixel.
    CRect reach = clip;
    // Inflating by the pen width lets a thick line whose centre lies just outside the clip still
    // draw its edge inside.
    reach.InflateRect(pen.width, pen.width);
    CRect box(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1, std::max(from.y, to.y) + 1);
    CRect meet;
    if (!meet.IntersectRect(box, reach)) return;
    while (p != to) {
        PenDot(p, clip, pixel, pen.width);
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.y += sy;
        }
    }
}

void CBitmapDC::DrawLine(CPoint from, CPoint to)
{
    PenLine(ToDevice(from), ToDevice(to), DeviceClip());
}

void CBitmapDC::DrawPolyline(const std::vector<CPoint>& points)
{
    const CRect clip = DeviceClip();
    for (size_t i = 1; i < points.size(); ++i) PenLine(ToDevice(points[i - 1]), ToDevice(points[i]), clip);
}

void CBitmapDC::FillSpans(const std::vector<CPoint>& polygon, uint32_t pixel)
{
    const CRect clip = DeviceClip();
    if (polygon.size() < 3 || clip.IsRectEmpty()) return;
    LONG top = polygon[0].y, bottom = polygon[0].y;
    for (CPoint p : polygon) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max(top, clip.top);
    // Rows are clamped to the clip, and bottom is inclusive here, hence clip.bottom − 1.
    bottom = std::min(bottom, clip.bottom - 1);
    std::vector<double> crossings;
    // Even-odd rule at pixel centres.
    for (LONG y = top; y <= bottom; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < polygon.size(); ++i) {
            const CPoint a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            // An edge counts only when its ends lie on opposite sides of the row centre. The test
            // is half-open, so a vertex shared by two edges is counted once and horizontal edges
            // are never counted.
            if ((a.y <= cy) == (b.y <= cy)) continue;
            crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixel x is filled when its centre x+0.5 lies in [left crossing, right crossing):
            // crossings 2.3 and 5.5 give pixels 2 to 4.
            const LONG left = std::max<LONG>(clip.left, static_cast<LONG>(std::ceil(crossings[i] - 0.5)));
            const LONG right = std::min<LONG>(clip.right, static_cast<LONG>(std::ceil(crossings[i + 1] - 0.5)));
            if (left < right) FillDeviceRect(CRect(left, y, right, y + 1), pixel);
        }
    }
}

void CBitmapDC::DrawPolygon(const std::vector<CPoint>& points)
{
    std::vector<CPoint> device;
    device.reserve(points.size() + 1);
    for (CPoint p : points) device.push_back(ToDevice(p));
    // The fill uses the open polygon; the closing point is appended only for the outline.
    if (!GetCurrentBrush().null) FillSpans(device, CBitmap::PixelOf(GetCurrentBrush().color));
    device.push_back(device.front());
    const CRect clip = DeviceClip();
    for (size_t i = 1; i < device.size(); ++i) PenLine(device[i - 1], device[i], clip);
}

void CBitmapDC::DrawEllipse(const CRect& logical)
{
    CRect rect = logical;
    rect.NormalizeRect();
    LPtoDP(&rect);
    if (rect.IsRectEmpty()) return;
    const double cx = (rect.left + rect.right) / 2.0, cy = (rect.top + rect.bottom) / 2.0;
    const double rx = rect.Width() / 2.0, ry = rect.Height() / 2.0;
    if (!GetCurrentBrush().null) {
        const uint32_t fill = CBitmap::PixelOf(GetCurrentBrush().color);
        for (LONG y = rect.top; y < rect.bottom; ++y) {
            // Each row is filled along the ellipse's chord at the row centre: t is the vertical
            // offset in radii and the half width is rx·√(1−t²).
            const double t = (y + 0.5 - cy) / ry;
            if (t * t > 1) continue;
            const double half = rx * std::sqrt(1 - t * t);
            const LONG left = static_cast<LONG>(std::ceil(cx - half - 0.5));
            const LONG right = static_cast<LONG>(std::ceil(cx + half - 0.5));
            FillDeviceRect(CRect(left, y, right, y + 1), fill);
        }
    }
    const PenInfo& pen = GetCurrentPen();
    if (pen.style == PS_NULL) return;
    // The outline through the centres of the border pixels, sampled finely enough to be closed.
    const CRect clip = DeviceClip();
    const uint32_t pixel = CBitmap::PixelOf(pen.color);
    // Radii shrunk by half a pixel put the path through the centres of the border pixels, and
    // about eight samples per pixel of radius keep it closed. Example: a rect 10 pixels wide gives
    // cx 5, ex 4.5, 36 steps and x from 0 to 9.
    const double ex = std::max(rx - 0.5, 0.0), ey = std::max(ry - 0.5, 0.0);
    const int steps = std::max(8, static_cast<int>(8 * std::max(ex, ey)));
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * M_PI * i / steps;
        const LONG x = static_cast<LONG>(std::floor(cx + ex * std::cos(a)));
        const LONG y = static_cast<LONG>(std::floor(cy + ey * std::sin(a)));
        PenDot(CPoint(x, y), clip, pixel, pen.width);
    }
}

void CBitmapDC::DrawRectangle(const CRect& logical)
{
    CRect rect = logical;
    rect.NormalizeRect();
    LPtoDP(&rect);
    if (!GetCurrentBrush().null) FillDeviceRect(rect, CBitmap::PixelOf(GetCurrentBrush().color));
    if (GetCurrentPen().style != PS_NULL && !rect.IsRectEmpty()) {
        // The right and bottom corners are inset by one pixel so the outline stays inside the
        // half-open rect. Because PenLine skips its end point, each corner is drawn by the segment
        // that leaves it.
        const CPoint corners[5] = {rect.TopLeft(), CPoint(rect.right - 1, rect.top),
                                   CPoint(rect.right - 1, rect.bottom - 1), CPoint(rect.left, rect.bottom - 1),
                                   rect.TopLeft()};
        const CRect clip = DeviceClip();
        for (int i = 1; i < 5; ++i) PenLine(corners[i - 1], corners[i], clip);
    }
}

void CBitmapDC::DrawFill(const CRect& rect, COLORREF color)
{
    CRect device = rect;
    LPtoDP(&device);
    FillDeviceRect(device, CBitmap::PixelOf(color));
}

void CBitmapDC::DrawFrame(const CRect& rect, COLORREF color)
{
    CRect device = rect;
    device.NormalizeRect();
    LPtoDP(&device);
    if (device.IsRectEmpty()) return;
    const uint32_t pixel = CBitmap::PixelOf(color);
    // Four one-pixel strips along the inside edges of the rect; FillDeviceRect clips each one.
    FillDeviceRect(CRect(device.left, device.top, device.right, device.top + 1), pixel);
    FillDeviceRect(CRect(device.left, device.bottom - 1, device.right, device.bottom), pixel);
    FillDeviceRect(CRect(device.left, device.top, device.left + 1, device.bottom), pixel);
    FillDeviceRect(CRect(device.right - 1, device.top, device.right, device.bottom), pixel);
}

void CBitmapDC::DrawPixel(CPoint point, COLORREF color)
{
    const CPoint p = ToDevice(point);
    if (DeviceClip().PtInRect(p)) m_Target.SetPixel(p.x, p.y, CBitmap::PixelOf(color));
}

void CBitmapDC::DrawBitmap(const CRect& logical, const CBitmap& source, const CRect& sourceRect)
{
    CRect destination = logical;
    LPtoDP(&destination);
    CRect area;
    // Nothing is drawn for an empty destination or source, which also keeps the divisions below
    // away from zero.
    if (destination.IsRectEmpty() || sourceRect.IsRectEmpty() || !area.IntersectRect(destination, DeviceClip())) return;
    const int64_t dw = destination.Width(), dh = destination.Height();
    const int64_t sw = sourceRect.Width(), sh = sourceRect.Height();
    // Nearest source pixel of every destination pixel; the copy of one row is reused while the
    // source row stays the same.
    std::vector<int> columns(static_cast<size_t>(area.Width()));
    for (LONG x = area.left; x < area.right; ++x)
        columns[static_cast<size_t>(x - area.left)] =
            static_cast<int>(sourceRect.left + (x - destination.left) * sw / dw);
    for (LONG y = area.top; y < area.bottom; ++y) {
        const int64_t sy = sourceRect.top + (y - destination.top) * sh / dh;
        uint32_t* out = m_Target.GetBits() + static_cast<size_t>(y) * m_Target.GetWidth() + area.left;
        // Source rows and columns outside the source bitmap leave the destination pixel unchanged.
        if (sy < 0 || sy >= source.GetHeight()) continue;
        const uint32_t* in = source.GetBits() + static_cast<size_t>(sy) * source.GetWidth();
        for (size_t i = 0; i < columns.size(); ++i) {
            const int sx = columns[i];
            if (sx >= 0 && sx < source.GetWidth()) out[i] = in[sx];
        }
    }
}
