#pragma once
// Tool bar and menu icons of the commands: taken from the Qt style where it has a fitting one,
// otherwise drawn here; no image files.

#include "framework/Types.h"

#include <QIcon>
#include <QPixmap>

// The icon of a command; a null icon for commands that have none.
QIcon CommandIcon(UINT id);
// The program's window icon: a growth cone with the laser focus at its tip.
QIcon ApplicationIcon();
// A disabled look of a pixmap: grey and mostly transparent.
QPixmap FadedPixmap(const QPixmap& pixmap);
