// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/InternetPage.h"

#include "gui/BuddiesDialog.h"
#include "gui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace garrison::gui {

namespace {

QLineEdit *filterEdit(const QString &hint, QWidget *parent)
{
    // The hint is both the placeholder and the accessible name, as these edits have no label of
    // their own.
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    edit->setClearButtonEnabled(true);
    return edit;
}

} // namespace

InternetPage::InternetPage(InternetBrowser &browser, std::string buddiesFile, QWidget *parent)
    : QWidget(parent), m_browser(browser), m_model(browser, this), m_buddiesFile(std::move(buddiesFile))
{
    m_game = new QComboBox(this);
    // The item order must match InternetFilter::Game, since applyFilter casts the current index
    // straight to it.
    m_game->addItems({tr("Both games"), tr("Operation Flashpoint"), tr("Flashpoint Resistance")});
    m_game->setAccessibleName(tr("Game"));
    // On Linux a screen reader names a box by the label it is the buddy of.
    auto *gameLabel = new QLabel(tr("&Game:"), this);
    gameLabel->setBuddy(m_game);
    m_notFull = new QCheckBox(tr("Not full"), this);
    m_notEmpty = new QCheckBox(tr("Not empty"), this);
    m_noPassword = new QCheckBox(tr("No password"), this);
    m_favourites = new QCheckBox(tr("Favourites"), this);
    m_favourites->setObjectName(QStringLiteral("favouritesFilter"));
    m_recent = new QCheckBox(tr("Recent"), this);
    m_recent->setObjectName(QStringLiteral("recentFilter"));
    m_friendsOnline = new QCheckBox(tr("Friends online"), this);
    m_friendsOnline->setObjectName(QStringLiteral("friendsFilter"));
    // Made in the order they stand, which is the order Tab takes.
    m_search = filterEdit(tr("Search name, map, mission, address"), this);
    m_mod = filterEdit(tr("Mod"), this);
    m_version = filterEdit(tr("Version"), this);
    // The tree shows m_model directly, with no proxy, so a selected view row is the model row that
    // rowAt and address take.
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("internetList"));
    m_list->setAccessibleName(tr("Internet servers"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSortingEnabled(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setModel(&m_model);
    // The list opens sorted by players, fullest servers first.
    m_list->sortByColumn(static_cast<int>(InternetColumn::Players), Qt::DescendingOrder);
    // The last column does not stretch, so fitColumns alone decides that the name column takes the
    // spare room.
    m_list->header()->setStretchLastSection(false);
    m_list->setMinimumSize(800, 220);
    m_players = new QTreeWidget(this);
    m_players->setObjectName(QStringLiteral("playersList"));
    m_players->setAccessibleName(tr("Players on the server"));
    m_players->setRootIsDecorated(false);
    m_players->setHeaderLabels({tr("Player"), tr("Score"), tr("Deaths")});
    m_players->header()->setStretchLastSection(false);
    m_players->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_players->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_players->setMinimumHeight(110);
    m_buddies = new QPushButton(tr("&Buddies…"), this);
    m_buddies->setObjectName(QStringLiteral("buddiesButton"));
    m_refresh = new QPushButton(tr("Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(tr("Servers asked"));
    m_status = new QLabel(this);
    m_status->setWordWrap(true);

    auto *filters = new QHBoxLayout;
    for (QWidget *widget : std::initializer_list<QWidget *>{gameLabel, m_game, m_notFull, m_notEmpty, m_noPassword,
                                                            m_favourites, m_recent, m_friendsOnline})
        filters->addWidget(widget);
    filters->addStretch();
    filters->addWidget(m_buddies);
    auto *texts = new QHBoxLayout;
    texts->addWidget(m_search, 3);
    texts->addWidget(m_mod, 1);
    texts->addWidget(m_version, 1);
    auto *progress = new QHBoxLayout;
    progress->addWidget(m_refresh);
    progress->addWidget(m_progress, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(texts);
    // The players under the list: the list keeps its width for its eleven columns.
    auto *servers = new QSplitter(Qt::Vertical, this);
    servers->addWidget(m_list);
    servers->addWidget(m_players);
    servers->setStretchFactor(0, 3);
    servers->setStretchFactor(1, 1);
    // Neither pane can be dragged shut, so the server list and the players stay visible.
    servers->setChildrenCollapsible(false);
    layout->addWidget(servers, 1);
    layout->addLayout(progress);
    layout->addWidget(m_status);

    // Every filter widget calls applyFilter, which rebuilds the whole filter from all widgets, not
    // just the one that changed.
    connect(m_game, &QComboBox::currentIndexChanged, this, &InternetPage::applyFilter);
    for (QCheckBox *box : {m_notFull, m_notEmpty, m_noPassword, m_favourites, m_recent, m_friendsOnline})
        connect(box, &QCheckBox::toggled, this, &InternetPage::applyFilter);
    for (QLineEdit *edit : {m_version, m_mod, m_search})
        connect(edit, &QLineEdit::textChanged, this, &InternetPage::applyFilter);
    // The selection model's change is passed on as this page's own signal; showPlayers hangs on
    // that signal, so every emit of it also redraws the players.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &InternetPage::selectionChanged);
    connect(this, &InternetPage::selectionChanged, this, &InternetPage::showPlayers);
    connect(m_buddies, &QPushButton::clicked, this, &InternetPage::editBuddies);
    connect(m_list, &QTreeView::doubleClicked, this, &InternetPage::chosen);
    // fitColumns resizes sections too; m_fitting tells those apart, so only other resizes mark the
    // widths as chosen and stop further fitting.
    connect(m_list->header(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_widthsChosen = true;
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        m_browser.refresh();
        showProgress();
    });
    // A first run starts at once when the browser can refresh; showProgress is called either way,
    // so a missing or bad master is reported.
    if (m_browser.canRefresh())
        m_browser.refresh();
    showProgress();
}

void InternetPage::showPlayers()
{
    m_players->clear();
    const auto rows = m_list->selectionModel()->selectedRows();
    // rowAt may give no row, for example with nothing selected, and the players pane then stays
    // empty.
    const InternetRow *row = rows.isEmpty() ? nullptr : m_model.rowAt(rows.front().row());
    if (!row)
        return;
    for (const auto &player : row->server.roster) {
        auto *item = new QTreeWidgetItem(
            m_players, {toQt(player.name), QString::number(player.score), QString::number(player.deaths)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // A player is bold when a friend's name, read as UTF-8, equals the shown name exactly,
        // case included.
        const QString shown = item->text(0);
        if (std::any_of(row->friends.begin(), row->friends.end(),
                        [&](const std::string &name) { return QString::fromStdString(name) == shown; })) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
            item->setToolTip(0, tr("A buddy"));
        }
    }
}

void InternetPage::editBuddies()
{
    // The dialog is modal; whatever was done in it, the buddies are read from the file again, the
    // model reloaded and the selection signal emitted so players and Select follow.
    BuddiesDialog dialog(m_buddiesFile, this);
    dialog.exec();
    m_browser.setBuddies(BuddyList::load(m_buddiesFile));
    m_model.reload();
    emit selectionChanged();
}

std::string InternetPage::selectedAddress() const
{
    const auto rows = m_list->selectionModel()->selectedRows();
    // With no selected row the address is empty, which BrowserDialog treats as nothing to choose.
    return rows.isEmpty() ? std::string() : m_model.address(rows.front().row());
}

void InternetPage::poll()
{
    // Only when takeEndedRun returns true are the rows reloaded and fitted, so a run's results
    // appear in one step.
    if (m_browser.takeEndedRun()) {
        m_model.reload();
        fitColumns();
        emit selectionChanged();
    }
    showProgress();
}

QHeaderView &InternetPage::header() const
{
    // The header is handed out so the dialog can save and restore its widths and sort.
    return *m_list->header();
}

void InternetPage::keepChosenWidths()
{
    m_widthsChosen = true;
}

void InternetPage::fitColumns()
{
    // Widths the player set stay; else every column shows its texts whole
    // and the name takes what room is left.
    if (m_widthsChosen)
        return;
    // m_fitting stays set across these resizes so the sectionResized handler does not take them as
    // the player's.
    m_fitting = true;
    int used = 0;
    // With columns using 700 pixels in a 900 pixel viewport, the name column gains 200; if they
    // use more than the viewport, room is not positive and the widths stay, leaving a horizontal
    // scroll.
    for (int column = 0; column < m_model.columnCount(); ++column) {
        m_list->resizeColumnToContents(column);
        used += m_list->columnWidth(column);
    }
    const int name = static_cast<int>(InternetColumn::Name);
    const int room = m_list->viewport()->width() - used;
    if (room > 0)
        m_list->setColumnWidth(name, m_list->columnWidth(name) + room);
    m_fitting = false;
}

void InternetPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize fits the columns again, until widths are chosen.
    fitColumns();
}

void InternetPage::applyFilter()
{
    InternetFilter filter;
    // The combo index is cast straight to the enum: 0 both games, 1 Operation Flashpoint, 2
    // Flashpoint Resistance.
    filter.game = static_cast<InternetFilter::Game>(m_game->currentIndex());
    filter.notFull = m_notFull->isChecked();
    filter.notEmpty = m_notEmpty->isChecked();
    filter.noPassword = m_noPassword->isChecked();
    filter.version = fromQt(m_version->text());
    filter.mod = fromQt(m_mod->text());
    filter.search = fromQt(m_search->text());
    filter.favourites = m_favourites->isChecked();
    filter.recent = m_recent->isChecked();
    filter.friendsOnline = m_friendsOnline->isChecked();
    m_model.setFilter(filter);
    showProgress(); // "N servers shown." follows the filter at once
    emit selectionChanged();
}

void InternetPage::showProgress()
{
    const auto progress = m_browser.progress();
    m_refresh->setEnabled(m_browser.canRefresh() && !progress.running);
    // A maximum of at least 1 keeps a run with no servers yet from showing as a busy bar; done is
    // shown as it is.
    m_progress->setMaximum(static_cast<int>(std::max<std::size_t>(progress.total, 1)));
    m_progress->setValue(static_cast<int>(progress.done));
    QStringList lines;
    // Missing or malformed masters and each failure come first, one per line, then the state of
    // the run.
    if (!m_browser.hasMasters())
        lines << tr("No master server is set. Enter one or more on the Linux page of Config.");
    for (const auto &bad : m_browser.badMasters())
        lines << tr("\"%1\" is no HOST[:PORT] of a master.").arg(toQt(bad));
    for (const auto &failure : progress.failures)
        lines << toQt(failure);
    // While running, the counts show once the total is known, else the masters are still being
    // asked; after a run the shown count follows, with "1 server" singular.
    if (progress.running)
        lines << (progress.total ? tr("Asking %1 of %2 servers…").arg(progress.done).arg(progress.total)
                                 : tr("Asking the masters…"));
    else if (m_browser.canRefresh())
        lines << (m_model.rowCount() == 1 ? tr("1 server shown.") : tr("%1 servers shown.").arg(m_model.rowCount()));
    m_status->setText(lines.join(QLatin1Char('\n')));
}

} // namespace garrison::gui
