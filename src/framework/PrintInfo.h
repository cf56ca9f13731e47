#pragma once
// What a print job knows while a view prints: preview or paper, the pages asked for, the page
// being printed and where on the page the view may draw.

#include "framework/Geometry.h"
#include "framework/String.h"
#include "framework/Types.h"

struct CPrintInfo {
    static constexpr UINT kUnknownPageCount = 0xFFFF;

    // Shown in the print preview rather than sent to the printer.
    bool m_bPreview = false;
    // Printed on the current printer without the print dialog.
    bool m_bDirect = false;
    // The pages the user chose (1-based, inclusive); the view's page count bounds them.
    UINT m_nFromPage = 1;
    UINT m_nToPage = kUnknownPageCount;
    // The page being printed.
    UINT m_nCurPage = 1;
    // A view clears it to end the job early.
    bool m_bContinuePrinting = true;
    // The printable area of the page, in the printer's device pixels.
    CRect m_rectDraw;
    // Device pixels per inch of the printer (fonts and pens are sized with it).
    int m_nResolution = 72;
    // The job's name in the printer queue.
    CString m_strTitle;

    void SetMaxPage(UINT count) { m_nMaxPage = count; }
    UINT GetMaxPage() const { return m_nMaxPage; }
    // Device pixels of a length in points (1/72 inch).
    int PointsToPixels(int points) const { return points * m_nResolution / 72; }

private:
    UINT m_nMaxPage = kUnknownPageCount;
};
