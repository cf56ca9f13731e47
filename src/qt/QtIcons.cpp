/*
 * Supplies the icons for command ids, taken either from the current Qt style's standard icons or
 * painted with QPainter onto transparent 24-pixel pixmaps. IconOf picks the source for an id, and
 * DrawnIcon falls back to the painted drawings in DrawIcon. DrawnIcon returns a null icon when
 * DrawIcon has no drawing for the id. CommandIcon adds a greyed, faded pixmap for the disabled
 * state to each non-null icon. ApplicationIcon paints the program's own icon with the same contour
 * helper that the detection commands use.
 */
#include "qt/QtIcons.h"

#include "resource/Resource.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <cmath>

namespace {

// Edge length in pixels of each painted pixmap and of the pixmap taken for the disabled state; all
// drawing coordinates below assume a 24 by 24 canvas.
constexpr int kSize = 24;

QIcon StyleIcon(QStyle::StandardPixmap pixmap)
{
    // The style is asked at each call, so the icon follows whatever style is active when it is
    // built.
    return QApplication::style()->standardIcon(pixmap);
}

// A page outline with a folded corner at (x, y).
void Page(QPainter& p, int x, int y, int w, int h)
{
    // The top edge stops 4 pixels short of the right side and a diagonal joins it, which cuts the
    // top-right corner. For example, Page(p, 3, 2, 12, 15) runs (3,2) to (11,2) to (15,6) to
    // (15,17) to (3,17). The outline uses the caller's current pen.
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + w - 4, y);
    path.lineTo(x + w, y + 4);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(path);
}

void Magnifier(QPainter& p, bool plus)
{
    // The lens spans 3 to 16 with its centre at 9.5, so the minus bar and the optional plus bar
    // cross at that centre.
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
    if (plus) p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
}

// A growth cone outline (the detection picture's contour).
void Contour(QPainter& p, qreal dx, qreal dy, const QColor& fill)
{
    // dx and dy shift the whole outline, so two copies can be drawn overlapping but offset, as the
    // all-images icon does.
    QPainterPath path;
    path.moveTo(3 + dx, 20 + dy);
    path.cubicTo(6 + dx, 14 + dy, 4 + dx, 6 + dy, 11 + dx, 4 + dy);
    path.cubicTo(17 + dx, 3 + dy, 19 + dx, 9 + dy, 15 + dx, 12 + dy);
    path.cubicTo(12 + dx, 14 + dy, 11 + dx, 18 + dy, 9 + dx, 20 + dy);
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(fill);
    p.drawPath(path);
}

// Draws the icon of id; false when there is no drawing for it.
bool DrawIcon(UINT id, QPainter& p)
{
    // This is the default pen. Cases that need another pen set their own, and pen and brush
    // changes carry on through the later steps of the same case.
    p.setPen(QPen(Qt::black, 1.5));
    switch (id) {
    case ID_NEW_WINDOW:
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(2.5, 3.5, 13, 11));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8.5, 9.5, 13, 11));
        p.fillRect(QRectF(9, 10, 12, 3), QColor(40, 80, 160));
        break;
    case ID_EDIT_CUT:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 14, 6, 6));
        p.drawEllipse(QRectF(15, 14, 6, 6));
        p.drawLine(QPointF(8, 15), QPointF(16, 3));
        p.drawLine(QPointF(16, 15), QPointF(8, 3));
        break;
    case ID_EDIT_COPY:
        Page(p, 3, 2, 12, 15);
        Page(p, 9, 7, 12, 15);
        break;
    case ID_EDIT_PASTE:
        p.setBrush(QColor(190, 140, 80));
        p.drawRect(QRectF(3.5, 4.5, 14, 17));
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(QRectF(7.5, 2.5, 6, 4));
        Page(p, 10, 9, 11, 13);
        break;
    case ID_FILE_PRINT:
        Page(p, 7, 2, 10, 9);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(2.5, 10.5, 19, 8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 15.5, 11, 6));
        break;
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        Magnifier(p, id == ID_ZOOM_IN);
        break;
    case ID_SELECT_REGION:
        p.setPen(QPen(Qt::black, 1.5, Qt::DashLine));
        p.drawRect(QRectF(3.5, 5.5, 17, 13));
        break;
    case ID_IMAGE_ACQUISITION:
        p.setBrush(QColor(90, 90, 90));
        p.drawRoundedRect(QRectF(2.5, 7.5, 19, 12), 2, 2);
        p.drawRect(QRectF(8.5, 4.5, 7, 3));
        p.setBrush(QColor(150, 200, 255));
        p.drawEllipse(QRectF(8, 10, 8, 8));
        break;
    case ID_GUIDING:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(200, 0, 0), 1.5));
        p.drawEllipse(QRectF(5, 5, 14, 14));
        p.drawEllipse(QRectF(10, 10, 4, 4));
        p.drawLine(QPointF(12, 1), QPointF(12, 7));
        p.drawLine(QPointF(12, 17), QPointF(12, 23));
        p.drawLine(QPointF(1, 12), QPointF(7, 12));
        p.drawLine(QPointF(17, 12), QPointF(23, 12));
        break;
    case ID_BEAM_ON_OFF:
    case ID_LASER_ON:
        p.setPen(QPen(QColor(220, 0, 0), 2));
        for (int i = 0; i < 8; ++i) {
            // The angle is i·π/4, giving eight rays 45° apart, each running from radius 6 to
            // radius 10 around (12,12).
            const qreal a = i * 3.14159265358979 / 4;
            p.drawLine(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)), QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a)));
        }
        p.setBrush(QColor(255, 40, 40));
        p.drawEllipse(QRectF(8, 8, 8, 8));
        break;
    case ID_MICROSCOPE_LIGHT:
        p.setBrush(QColor(255, 230, 80));
        p.drawEllipse(QRectF(5, 2, 14, 14));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(8.5, 16.5, 7, 5));
        break;
    case ID_CALC_DETECTION_IMAGE:
        Contour(p, 1, 0, QColor(255, 160, 160));
        break;
    case ID_CALC_ALL_DETECTION_IMAGES:
        Contour(p, -2, 1, QColor(255, 200, 200));
        Contour(p, 3, -1, QColor(255, 160, 160));
        break;
    case ID_CELL_IMAGE_VISIBLE:
        p.fillRect(QRectF(2, 2, 20, 20), QColor(60, 60, 60));
        Contour(p, 1, 0, QColor(200, 200, 200));
        break;
    case ID_LASER_IMAGE_VISIBLE:
        p.fillRect(QRectF(2, 2, 20, 20), Qt::black);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 60, 60));
        p.drawEllipse(QRectF(8, 8, 8, 8));
        break;
    case ID_LASER_PATH_VISIBLE: {
        p.setPen(QPen(QColor(200, 0, 0), 1.5, Qt::DotLine));
        QPainterPath path;
        path.moveTo(3, 20);
        path.cubicTo(8, 4, 14, 22, 20, 5);
        p.drawPath(path);
        p.setPen(QPen(QColor(200, 0, 0), 1.5));
        p.drawLine(QPointF(20, 5), QPointF(15, 7));
        p.drawLine(QPointF(20, 5), QPointF(21, 10));
        break;
    }
    default:
        // Returning false makes DrawnIcon throw the untouched pixmap away and return a null icon.
        return false;
    }
    return true;
}

QIcon DrawnIcon(UINT id)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A null icon is passed on unchanged by CommandIcon, so ids without a drawing get no icon at
    // all.
    if (!DrawIcon(id, painter)) return QIcon();
    // Painting is ended before the pixmap is copied into the icon, so the copy holds the finished
    // drawing.
    painter.end();
    return QIcon(pixmap);
}

QIcon IconOf(UINT id)
{
    switch (id) {
    case ID_FILE_OPEN: return StyleIcon(QStyle::SP_DialogOpenButton);
    case ID_FILE_SAVE: return StyleIcon(QStyle::SP_DialogSaveButton);
    case ID_APP_ABOUT: return StyleIcon(QStyle::SP_MessageBoxInformation);
    case ID_CONTEXT_HELP: return StyleIcon(QStyle::SP_TitleBarContextHelpButton);
    case ID_STORE_DATA_POINTS: return StyleIcon(QStyle::SP_DriveHDIcon);
    case ID_PLAY: return StyleIcon(QStyle::SP_MediaPlay);
    case ID_ONE_PICTURE: return StyleIcon(QStyle::SP_MediaSkipForward);
    default: return DrawnIcon(id);
    }
}

}  // namespace

QPixmap FadedPixmap(const QPixmap& pixmap)
{
    constexpr int kOpacityPercent = 35;
    // Converting to ARGB32 makes each scanline an array of QRgb words that can be rewritten in
    // place.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int gray = qGray(line[x]);
            // Each pixel becomes its gray level, and its alpha is scaled to 35 percent with
            // integer division. For example, alpha 255 becomes 255·35/100 = 89, and a fully
            // transparent pixel stays at 0.
            line[x] = qRgba(gray, gray, gray, qAlpha(line[x]) * kOpacityPercent / 100);
        }
    }
    return QPixmap::fromImage(image);
}

QIcon CommandIcon(UINT id)
{
    QIcon icon = IconOf(id);
    // Null icons are returned without a disabled pixmap.
    if (icon.isNull()) return icon;
    // Disabled buttons grey out and fade, clearly apart from the enabled ones.
    const QPixmap normal = icon.pixmap(QSize(kSize, kSize));
    icon.addPixmap(FadedPixmap(normal), QIcon::Disabled);
    return icon;
}

QIcon ApplicationIcon()
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The contour is shifted down by one pixel, and a red dot is painted over its upper right.
    Contour(painter, 0, 1, QColor(120, 170, 230));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 0, 0));
    painter.drawEllipse(QRectF(12.5, 2, 6, 6));
    painter.end();
    return QIcon(pixmap);
}
