#pragma once
// A device context that draws nothing and records every drawing call with its arguments and
// the pen, brush and viewport origin in effect: tests check what a view or an overlay drew.

#include "framework/DC.h"
#include "framework/String.h"

#include <ostream>
#include <vector>

struct DrawCall {
    enum Kind { Line, Polyline, Polygon, Ellipse, Rectangle, Fill, Frame, Pixel, Bitmap, Text };
    Kind kind = Line;
    std::vector<CPoint> points;  // Line: from, to; Polyline, Polygon: the points; Pixel, Text: the point
    CRect rect;                  // Ellipse, Rectangle, Fill, Frame: the rectangle; Bitmap: destination
    CRect source;                // Bitmap: the source rectangle
    CSize bitmapSize;            // Bitmap: the source bitmap's size
    COLORREF color = 0;          // Fill, Frame, Pixel, Text
    CString text;                // Text: the text
    FontInfo font;               // Text: the font
    PenInfo pen;
    BrushInfo brush;
    CPoint viewportOrg;

    CString ToString() const;
};
std::ostream& operator<<(std::ostream& out, const DrawCall& call);

class CRecordingDC : public CDC {
public:
    // clip: the area being painted, in device coordinates (the whole client area, typically).
    explicit CRecordingDC(const CRect& clip = CRect(0, 0, 1000, 1000)) { SetDeviceClip(clip); }

    const std::vector<DrawCall>& Calls() const { return m_Calls; }
    // The calls of one kind.
    std::vector<DrawCall> CallsOf(DrawCall::Kind kind) const;
    void Clear() { m_Calls.clear(); }

protected:
    void DrawLine(CPoint from, CPoint to) override;
    void DrawPolyline(const std::vector<CPoint>& points) override;
    void DrawPolygon(const std::vector<CPoint>& points) override;
    void DrawEllipse(const CRect& rect) override;
    void DrawRectangle(const CRect& rect) override;
    void DrawFill(const CRect& rect, COLORREF color) override;
    void DrawFrame(const CRect& rect, COLORREF color) override;
    void DrawPixel(CPoint point, COLORREF color) override;
    void DrawBitmap(const CRect& destination, const CBitmap& source, const CRect& sourceRect) override;
    void DrawText(CPoint topLeft, const CString& text) override;

private:
    DrawCall& Record(DrawCall::Kind kind);
    std::vector<DrawCall> m_Calls;
};
