// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ManagerListModel.h"

#include "gui/ManagerIcons.h"
#include "gui/QtText.h"

namespace garrison::gui {

// Exposes the manager's columns and rows to Qt views as a flat table: the constructor and reload
// copy both vectors from ManagerModel, and every count, cell, icon and header is answered from
// those copies alone.
ManagerListModel::ManagerListModel(ManagerModel &manager, QObject *parent)
    : QAbstractTableModel(parent), m_manager(manager), m_columns(manager.columns()), m_rows(manager.rows())
{
}

void ManagerListModel::reload()
{
    // The reset must begin before the copies change, so attached views drop their indexes and
    // cached sizes before the data behind them is replaced.
    beginResetModel();
    m_columns = m_manager.columns();
    m_rows = m_manager.rows();
    endResetModel();
}

int ManagerListModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has children; a valid parent is a cell, which has none, so the table
    // stays flat.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ManagerListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ManagerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_rows.size())
        return {};
    const ManagerRow &row = m_rows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return toQt(row.columns[column]);
    case Qt::DecorationRole:
        // Only the first column carries the row's status icon.
        return column == 0 ? QVariant(managerIcon(row.icon)) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (m_columns[column].right ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant ManagerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the copied columns get nothing.
    if (orientation != Qt::Horizontal || section < 0 || static_cast<std::size_t>(section) >= m_columns.size())
        return {};
    const ManagerColumn &column = m_columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return toQt(column.title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (column.right ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

} // namespace garrison::gui
