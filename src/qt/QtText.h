#pragma once
// Conversions between the system's types and Qt's. Texts are single-byte strings (as the records
// store them), shown as Latin-1 so every byte survives the round trip; file names follow the
// file system's encoding.

#include "framework/Geometry.h"
#include "framework/String.h"
#include "framework/Types.h"

#include <QColor>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QString>

inline QString ToQString(const CString& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline CString FromQString(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return CString(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline QString PathToQString(const CString& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

inline CString PathFromQString(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return CString(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

inline QRect ToQRect(const CRect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

inline CRect FromQRect(const QRect& rect)
{
    return CRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
}

inline CPoint FromQPoint(const QPoint& point)
{
    return CPoint(point.x(), point.y());
}

// The parts of a command's string resource: "prompt\ntool tip".
inline CString CommandPrompt(const CString& resource)
{
    return resource.substr(0, resource.find('\n'));
}

inline CString CommandToolTip(const CString& resource)
{
    const size_t lf = resource.find('\n');
    return lf == CString::npos ? CString() : resource.substr(lf + 1);
}
