// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/InternetServerModel.h"

#include "gui/QtText.h"

#include <QFont>

#include <iterator>

namespace garrison::gui {

InternetServerModel::InternetServerModel(InternetBrowser &browser, QObject *parent)
    : QAbstractTableModel(parent), m_browser(browser)
{
}

void InternetServerModel::setFilter(const InternetFilter &filter)
{
    m_filter = filter;
    // Reloading at once applies the new filter with the current sort column and direction.
    reload();
}

void InternetServerModel::reload()
{
    // m_shown holds indices into the browser's rows in display order; the reset tells attached
    // views to drop every index they hold before the list is replaced.
    beginResetModel();
    m_shown = m_browser.visible(m_filter, m_column, m_ascending);
    endResetModel();
}

std::string InternetServerModel::address(int row) const
{
    const InternetRow *shown = rowAt(row);
    return shown ? shown->address : "";
}

const InternetRow *InternetServerModel::rowAt(int row) const
{
    // Returns a pointer into the browser's own row list, so m_shown must be reloaded whenever
    // those rows change or its indices go stale.
    return row >= 0 && row < rowCount() ? &m_browser.rows()[m_shown[static_cast<std::size_t>(row)]] : nullptr;
}

int InternetServerModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int InternetServerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(InternetColumn::Count);
}

QVariant InternetServerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto column = static_cast<InternetColumn>(index.column());
    const InternetRow &row = m_browser.rows()[m_shown[static_cast<std::size_t>(index.row())]];
    // Screen readers get the same text as the cell shows.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return toQt(m_browser.cell(row, column));
    if (role == Qt::ToolTipRole && column == InternetColumn::Name)
        return QString::fromStdString(row.address);
    // Favourites are marked by a bold name only.
    if (role == Qt::FontRole && row.favourite && column == InternetColumn::Name) {
        QFont font;
        font.setBold(true);
        return font;
    }
    // Player counts and pings line up on the right, as numbers.
    if (role == Qt::TextAlignmentRole && (column == InternetColumn::Players || column == InternetColumn::Ping))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant InternetServerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles must follow the order of InternetColumn; QT_TR_NOOP only marks them, and tr()
    // translates them when asked.
    static const char *const kTitles[] = {QT_TR_NOOP("Name"),     QT_TR_NOOP("Players"),   QT_TR_NOOP("Friends"),
                                          QT_TR_NOOP("Map"),      QT_TR_NOOP("Mission"),   QT_TR_NOOP("State"),
                                          QT_TR_NOOP("Ping"),     QT_TR_NOOP("Version"),   QT_TR_NOOP("Mods"),
                                          QT_TR_NOOP("Password"), QT_TR_NOOP("Auto-Addon")};
    // Adding a column without a title stops the build here.
    static_assert(std::size(kTitles) == static_cast<std::size_t>(InternetColumn::Count));
    return section >= 0 && section < columnCount() ? tr(kTitles[section]) : QVariant();
}

void InternetServerModel::sort(int column, Qt::SortOrder order)
{
    // The view passes its clicked section; clicking Ping ascending stores Ping and true, then
    // reload asks the browser for the new order (Players, descending, before any click).
    m_column = static_cast<InternetColumn>(column);
    m_ascending = order == Qt::AscendingOrder;
    reload();
}

} // namespace garrison::gui
