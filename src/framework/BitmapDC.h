#pragma once
// A device context that draws into a 32-bit bitmap in memory, with no windowing system: the
// off-screen counterpart of the screen's device context. Views painted into it give the same
// picture they show (composed pictures are copied pixel for pixel), so snapshots can be written
// by the program and by the headless tool alike.

#include "framework/DC.h"

class CBitmapDC : public CDC {
public:
    // Draws into target (not owned); the clip is the whole bitmap.
    explicit CBitmapDC(CBitmap& target);

    CBitmap& GetBitmap() { return m_Target; }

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

private:
    // The drawable area in device coordinates: the clip box within the bitmap.
    CRect DeviceClip() const;
    // Device coordinates from logical ones.
    CPoint ToDevice(CPoint p) const { return p + GetViewportOrg(); }
    void FillDeviceRect(CRect rect, uint32_t pixel);
    // A pen dot (width × width pixels centred on p), device coordinates.
    void PenDot(CPoint p, const CRect& clip, uint32_t pixel, int width);
    // A line with the current pen, device coordinates; the end point is not drawn.
    void PenLine(CPoint from, CPoint to, const CRect& clip);
    void FillSpans(const std::vector<CPoint>& devicePolygon, uint32_t pixel);

    CBitmap& m_Target;
};
