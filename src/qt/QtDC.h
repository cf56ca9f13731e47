#pragma once
// The device context of the windowing system: draws through a QPainter (a view's paint event, or
// any QImage). Shapes follow the framework's rules: rectangles and ellipses cover [left, right)
// and [top, bottom), frames are one pixel inside, bitmaps are copied without smoothing.

#include "framework/DC.h"

#include <QImage>
#include <QPainter>

// A part of a bitmap as an opaque Qt picture. The bitmap's pixels are 0x00RRGGBB, and Qt takes
// RGB32 pixels as opaque without looking: on a surface with an alpha channel (window surfaces,
// grabs, the clipboard) they would be transparent, so the copy has its alpha set.
QImage OpaqueImage(const CBitmap& source, const CRect& part);

class CQtDC : public CDC {
public:
    // deviceClip: the area being painted, in device (widget) coordinates.
    CQtDC(QPainter& painter, const QRect& deviceClip);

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
    CSize MeasureText(const CString& text) const override;
    void ViewportChanged() override;

private:
    // The desktop's fixed-pitch or general font at the current font's pixel height.
    QFont CurrentQFont() const;
    // Selects the current pen and brush (or none) into the painter.
    void UsePen();
    void UsePenAndBrush();

    QPainter& m_Painter;
    QTransform m_BaseTransform;
};
