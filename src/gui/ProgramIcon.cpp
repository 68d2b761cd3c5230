// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ProgramIcon.h"

namespace garrison::gui {

QIcon programIcon()
{
    QIcon icon;
    // One resource file is added per size, for example ":/icons/garrison-32.png" for 32×32.
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/garrison-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace garrison::gui
