// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowMemory.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QWidget>

namespace garrison::gui {

// The file name is appended to folder as it stands, so a non-empty folder must end in a separator.
WindowMemory::WindowMemory(const QString &folder) : m_settings(folder + QLatin1String(kFileName), QSettings::IniFormat)
{
}

void WindowMemory::restoreSize(QWidget &window, const QString &name) const
{
    const QSize kept = m_settings.value(name + QLatin1String("/size")).toSize();
    // A missing key reads as an invalid size, and the window keeps the size it has.
    if (!kept.isValid())
        return;
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // A size from a larger screen, or a monitor since removed, still fits.
    const QSize room = screen ? screen->availableSize() : kept;
    // Example: 2560x1440 kept, on a screen with 1920x1040 available, becomes 1920x1040. The
    // minimum size hint is applied last, so it wins over a screen smaller than the hint.
    window.resize(kept.boundedTo(room).expandedTo(window.minimumSizeHint()));
}

void WindowMemory::saveSize(const QWidget &window, const QString &name)
{
    m_settings.setValue(name + QLatin1String("/size"), window.size());
}

bool WindowMemory::restoreHeader(QHeaderView &header, const QString &name) const
{
    const QByteArray state = m_settings.value(name + QLatin1String("/header")).toByteArray();
    // A missing count reads as 0, which matches no header that has columns.
    const int columns = m_settings.value(name + QLatin1String("/columns")).toInt();
    // A state of another layout (a newer or older Garrison) is left unused.
    return !state.isEmpty() && columns == header.count() && header.restoreState(state);
}

void WindowMemory::saveHeader(const QHeaderView &header, const QString &name)
{
    m_settings.setValue(name + QLatin1String("/header"), header.saveState());
    // The count is stored beside the state because restoreHeader compares it before restoreState
    // is tried.
    m_settings.setValue(name + QLatin1String("/columns"), header.count());
}

std::vector<int> WindowMemory::widths(const QString &name) const
{
    std::vector<int> widths;
    for (const QVariant &width : m_settings.value(name + QLatin1String("/widths")).toList()) {
        const int value = width.toInt();
        // A zero, negative or non-numeric entry (toInt gives 0) discards the whole list: an empty
        // vector comes back, never a partial one.
        if (value <= 0)
            return {};
        widths.push_back(value);
    }
    return widths;
}

void WindowMemory::saveWidths(const std::vector<int> &widths, const QString &name)
{
    // Stored as a variant list so that widths reads it back through toList.
    QVariantList list;
    for (const int width : widths)
        list << width;
    m_settings.setValue(name + QLatin1String("/widths"), list);
}

} // namespace garrison::gui
