/*
 * Prints a view onto a QPrinter, taking the chosen page range and the printable area into the
 * print info, then letting the view draw its pages on one painter.
 */
#include "qt/QtPrint.h"

#include "framework/View.h"
#include "qt/QtDC.h"
#include "qt/QtText.h"

#include <QPainter>
#include <QPrinter>

bool QtPrintView(CView& view, CPrintInfo& info, QPrinter& printer)
{
    if (!info.m_strTitle.empty()) printer.setDocName(ToQString(info.m_strTitle));
    // Taken only for a chosen range starting above 0; otherwise info keeps its own pages.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        info.m_nFromPage = static_cast<UINT>(printer.fromPage());
        info.m_nToPage = static_cast<UINT>(printer.toPage());
    }
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The painter's origin is the printable area's corner.
    const QSize page = printer.pageRect(QPrinter::DevicePixel).size().toSize();
    info.m_rectDraw = CRect(0, 0, page.width(), page.height());
    info.m_nResolution = printer.resolution();
    CQtDC dc(painter, QRect(QPoint(0, 0), page));
    view.PrintPages(dc, info, [&printer] { return printer.newPage(); });
    painter.end();
    return true;
}
