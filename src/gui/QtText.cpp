// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtText.h"

#include "common/DisplayText.h"
#include "common/GameCodePage.h"

namespace garrison::gui {

QString toQt(const std::string &text)
{
    // displayText prepares the core text, and QString reads the result as UTF-8.
    return QString::fromStdString(displayText(text));
}

std::string fromQt(const QString &text)
{
    // The typed text goes out as UTF-8 and is turned back into the game's text.
    return utf8ToGameText(text.toStdString());
}

} // namespace garrison::gui
