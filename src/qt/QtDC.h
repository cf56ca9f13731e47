#pragma once
// The device context of the windowing system: draws through a QPainter (a view's paint event, or
// any QImage). Shapes follow the framework's rules: rectangles and ellipses cover [left, right)
// and [top, bottom), frames are one pixel inside, bitmaps are copied without smoothing.

#include "framework/DC.h"

#include <QPainter>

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
    void ViewportChanged() override;

private:
    // Selects the current pen and brush (or none) into the painter.
    void UsePen();
    void UsePenAndBrush();

    QPainter& m_Painter;
    QTransform m_BaseTransform;
};
