// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSettings>
#include <QString>

#include <vector>

class QHeaderView;
class QWidget;

namespace garrison::gui {

// The sizes, column widths and sort orders the player gave the windows,
// kept from one start to the next in "garrison-windows.ini" of the data
// folder: garrison.sav keeps only what the game's own tools know.
class WindowMemory {
public:
    static constexpr const char *kFileName = "garrison-windows.ini";

    explicit WindowMemory(const QString &folder);

    // The window's last size, no larger than the screen it opens on.
    void restoreSize(QWidget &window, const QString &name) const;
    void saveSize(const QWidget &window, const QString &name);
    // Widths and the sort indicator of a header; false when none are kept
    // (or they are of another column count).
    bool restoreHeader(QHeaderView &header, const QString &name) const;
    void saveHeader(const QHeaderView &header, const QString &name);
    // Plain widths, for a list whose columns change with its view.
    std::vector<int> widths(const QString &name) const;
    void saveWidths(const std::vector<int> &widths, const QString &name);

private:
    mutable QSettings m_settings;
};

} // namespace garrison::gui
