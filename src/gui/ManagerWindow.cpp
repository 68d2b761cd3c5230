// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ManagerWindow.h"

#include "addondb/ModRecommendation.h"
#include "app/LinuxDownloadSettings.h"
#include "autoaddon/DownloadSummary.h"
#include "autoaddon/OfferedModel.h"
#include "gui/DownloadDialog.h"
#include "gui/LongJob.h"
#include "gui/ManagerListModel.h"
#include "gui/PackageDialog.h"
#include "gui/QtText.h"
#include "servers/ModList.h"
#include "ui_ManagerWindow.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QUrl>

#include <algorithm>

namespace garrison::gui {

namespace {

// Runs the add-on manager dialog: three views on one list, up to six action buttons whose captions
// and meaning depend on the view, and the download of flagged packages. ManagerModel holds the
// data and decisions; ManagerListModel is the copy Qt reads, reloaded by refresh after every
// change, which also restores the selection through row keys, the current view's column widths and
// the controls each view shows. Changes that may take time go through command, which runs them off
// the UI thread, refreshes and reports a save problem. Column widths and the window size are kept
// in m_memory and written back in done.
constexpr int kStartWidth = 760;
constexpr int kStartHeight = 560;
// The tab page's frame and margins around the list, beyond the window's own.
constexpr int kListSurround = 24;

// One stored key per view, such as manager-view0 for the first, so each view's widths are kept
// apart.
QString viewKey(std::size_t view)
{
    return QStringLiteral("manager-view%1").arg(view);
}

} // namespace

ManagerWindow::ManagerWindow(const LanguageTable &language, AddonDatabase &database, ServerEntry *entry,
                             ManagerTab firstView, bool installExisting, DownloadPlace place, QWidget *parent)
    : ToolTipDialog(language, parent), m_ui(std::make_unique<Ui::ManagerWindow>()), m_database(database),
      m_entry(entry), m_place(std::move(place)), m_model(database, language, m_place.databaseFile),
      m_memory(QString::fromStdString(m_place.workFolder))
{
    // Widths are read before the list exists; a view with none stored gets an empty vector, whose
    // size then differs from the column count, so refresh computes starting widths for it.
    for (std::size_t view = 0; view < m_columnWidths.size(); ++view)
        m_columnWidths[view] = m_memory.widths(viewKey(view));
    m_ui->setupUi(this);
    initialiseToolTips();
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    m_list = new ManagerListModel(m_model, this);
    m_ui->list->setModel(m_list);
    m_ui->list->header()->setSectionsClickable(true);
    // Records the player's resizing into the current view's widths; refresh blocks this signal
    // while it sets widths itself. Sections beyond the stored vector are ignored.
    connect(m_ui->list->header(), &QHeaderView::sectionResized, this, [this](int section, int, int width) {
        auto &widths = m_columnWidths[static_cast<std::size_t>(m_model.view())];
        if (section >= 0 && static_cast<std::size_t>(section) < widths.size())
            widths[static_cast<std::size_t>(section)] = width;
    });
    // Sorting moves rows, so the selection is taken as row keys before and mapped back to row
    // numbers by refresh afterwards; clicks on unsortable columns do nothing.
    connect(m_ui->list->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        const auto column = static_cast<std::size_t>(section);
        if (column < m_list->columns().size() && m_list->columns()[column].sortable) {
            const auto kept = m_model.keysOf(selectedRows());
            m_model.sort(column);
            refresh(kept);
        }
    });
    // Double-click toggles the flags only in the server view; other views ignore it.
    connect(m_ui->list, &QTreeView::doubleClicked, this, [this] {
        if (m_model.view() == ManagerTab::Server) {
            m_model.toggleFlags(selectedRows());
            refresh();
        }
    });
    connect(m_ui->list, &QWidget::customContextMenuRequested, this, &ManagerWindow::contextMenu);
    auto *invert = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), m_ui->list);
    connect(invert, &QShortcut::activated, this, [this] {
        const auto chosen = selectedRows();
        std::vector<std::size_t> inverted;
        for (std::size_t row = 0; row < m_model.rows().size(); ++row) {
            if (!std::binary_search(chosen.begin(), chosen.end(), row))
                inverted.push_back(row);
        }
        selectRows(inverted);
    });

    m_ui->tabs->setExpanding(false);
    for (const char *label : {"DSTR_MANAGER_TAB_AASERVER", "DSTR_MANAGER_TAB_PACKAGES", "DSTR_MANAGER_TAB_ADVANCED"})
        m_ui->tabs->addTab(text(label));
    connect(m_ui->tabs, &QTabBar::currentChanged, this,
            [this](int tab) { showView(static_cast<ManagerTab>(std::clamp(tab, 0, 2))); });
    connect(m_ui->packageSelector, &QComboBox::activated, this, [this](int choice) {
        m_model.choosePackage(choice);
        refresh();
    });
    // Buttons are bound by position; button maps the position to the current view's actions when
    // clicked, so one set of connections serves every view.
    for (std::size_t i = 0; i < ManagerModel::kButtons; ++i)
        connect(actionButtons()[i], &QPushButton::clicked, this, [this, i] { button(i); });
    connect(m_ui->downloadButton, &QPushButton::clicked, this, &ManagerWindow::download);
    // The caption blinks while packages are flagged; the name a screen reader says does not.
    m_ui->downloadButton->setAccessibleName(
        text("DSTR_MANAGER_AA_DOWNLOAD").replace(QStringLiteral("&&"), QStringLiteral("&")));
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // The faces are labels, so a translation may choose its own.
    QFont heading(text("DSTR_MANAGER_HEAD_FONT"));
    heading.setPointSizeF(15);
    m_ui->heading->setFont(heading);
    QFont size(text("DSTR_MANAGER_DLSIZE_FONT"));
    size.setPointSizeF(15);
    m_ui->plannedText->setFont(size);

    const auto &texts = database.offered().serverTexts;
    m_ui->nameEdit->setText(toQt(texts[0]));
    m_ui->infoEdit->setText(toQt(texts[1]));
    m_ui->adminEdit->setText(toQt(texts[2]));
    m_ui->comEdit->setText(toQt(texts[3]));
    for (const auto &choice : installFolderChoices(database, language))
        m_ui->installFolderBox->addItem(toQt(choice));
    m_model.setInstallExisting(installExisting);
    m_ui->installExistingBox->setChecked(installExisting);
    connect(m_ui->installExistingBox, &QCheckBox::toggled, this,
            [this](bool checked) { m_model.setInstallExisting(checked); });
    // Without a server entry automatic mod selection shows as on; for a local server the box is
    // shown but cannot be changed.
    m_ui->autoModsBox->setChecked(!entry || entry->automaticModSelection);
    m_ui->autoModsBox->setEnabled(!entry || !entry->local);
    if (entry)
        m_ui->manualModsEdit->setText(toQt(entry->manualMods));
    showAutoDetectedMods();

    connect(&m_timer, &QTimer::timeout, this, &ManagerWindow::tick);
    m_timer.start(1000);
    // Tab signals are held while the first view is chosen, so showView runs once, below, and not
    // also from currentChanged.
    const QSignalBlocker quiet(m_ui->tabs);
    m_ui->tabs->setCurrentIndex(static_cast<int>(firstView));
    showView(firstView);
    // Called at once so the download caption and its enabled state are set before the first second
    // passes.
    tick();
    // Wide enough for the first view's columns in any language, as far as the screen allows.
    int columns = 0;
    for (int column = 0; column < m_ui->list->header()->count(); ++column)
        columns += m_ui->list->columnWidth(column);
    // The space around the list: two layout margins, four frame widths, a scroll bar and the
    // page's own surround, added to the sum of the columns.
    const int around = 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + 4 * m_ui->list->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) + kListSurround;
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    // At most nine tenths of the available width, 1728 pixels on a screen 1920 wide; with no
    // screen known, the start width.
    const int roomy = where ? where->availableSize().width() * 9 / 10 : kStartWidth;
    // The upper bound is raised to kStartWidth so clamp never gets a maximum below its minimum;
    // columns of 900 plus 80 around give 980 on that screen, and a sum of 600 gives 760.
    resize(std::clamp(columns + around, kStartWidth, std::max(roomy, kStartWidth)), kStartHeight);
    // Runs after resize, so a size it restores takes precedence over the computed one.
    m_memory.restoreSize(*this, QStringLiteral("manager"));
}

ManagerWindow::~ManagerWindow() = default;

void ManagerWindow::showAutoDetectedMods()
{
    // Recommendations need a server entry and offered packages; otherwise the edit keeps its text.
    if (m_entry && !m_database.offered().packages.empty())
        m_ui->autoModsEdit->setText(toQt(recommendMods(m_database, splitModList(m_entry->manualMods))));
}

void ManagerWindow::done(int result)
{
    // Stopped first so tick no longer touches the widgets while the dialog closes.
    m_timer.stop();
    // Local servers keep their setting, matching the box disabled for them in the constructor.
    if (m_entry && !m_entry->local)
        m_entry->automaticModSelection = m_ui->autoModsBox->isChecked();
    m_memory.saveSize(*this, QStringLiteral("manager"));
    for (std::size_t view = 0; view < m_columnWidths.size(); ++view) {
        // Views with no widths, never stored and never shown, are skipped so nothing empty is
        // written.
        if (!m_columnWidths[view].empty())
            m_memory.saveWidths(m_columnWidths[view], viewKey(view));
    }
    ToolTipDialog::done(result);
}

std::vector<std::size_t> ManagerWindow::selectedRows() const
{
    std::vector<std::size_t> rows;
    for (const QModelIndex &index : m_ui->list->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    // Sorted because the invert shortcut binary-searches it and callers compare it as a set; the
    // order Qt gives is not relied on.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ManagerWindow::selectRows(const std::vector<std::size_t> &rows)
{
    QItemSelection selection;
    // Each row is selected from its first to its last column, so whole rows show as chosen.
    const int last = m_list->columnCount() - 1;
    for (const auto row : rows)
        selection.select(m_list->index(static_cast<int>(row), 0), m_list->index(static_cast<int>(row), last));
    // ClearAndSelect replaces the old selection; an empty list clears it.
    m_ui->list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ManagerWindow::showView(ManagerTab view)
{
    m_model.show(view);
    refresh();
}

void ManagerWindow::refresh()
{
    // The selection is turned into keys before anything changes, so the same items can be found
    // again after rows move.
    refresh(m_model.keysOf(selectedRows()));
}

void ManagerWindow::refresh(const std::vector<ManagerRowKey> &selection)
{
    // Setting the tab from the model must not re-enter showView through currentChanged.
    const QSignalBlocker quiet(m_ui->tabs);
    m_ui->tabs->setCurrentIndex(static_cast<int>(m_model.view()));
    {
        // Only the player's own resizing is taken as the view's widths.
        const QSignalBlocker quietHeader(m_ui->list->header());
        m_list->reload();
        std::vector<int> &widths = m_columnWidths[static_cast<std::size_t>(m_model.view())];
        // A size that differs from the column count, an empty vector included, means the widths do
        // not fit this view's columns, so they are rebuilt.
        if (widths.size() != m_list->columns().size()) {
            // The starting widths, widened where a text would be cut.
            widths.clear();
            for (std::size_t i = 0; i < m_list->columns().size(); ++i) {
                const int column = static_cast<int>(i);
                m_ui->list->resizeColumnToContents(column);
                // Each column starts at the larger of its declared width and what its contents
                // need: 120 declared and 150 needed gives 150.
                widths.push_back(std::max(m_list->columns()[i].width, m_ui->list->columnWidth(column)));
            }
        }
        for (std::size_t i = 0; i < widths.size(); ++i)
            m_ui->list->setColumnWidth(static_cast<int>(i), widths[i]);
    }
    m_ui->heading->setText(toQt(m_model.heading()));
    // Each view's list is named after what it holds.
    m_ui->list->setAccessibleName(toQt(m_model.heading()));
    for (std::size_t i = 0; i < ManagerModel::kButtons; ++i) {
        QPushButton *each = actionButtons()[i];
        const std::string caption = m_model.buttonCaption(i);
        each->setText(toQt(caption));
        // An empty caption hides the button, so a view with fewer actions shows fewer buttons.
        each->setVisible(!caption.empty());
        each->setAccessibleDescription(toQt(m_model.buttonToolTip(i)));
    }
    const bool server = m_model.view() == ManagerTab::Server;
    m_ui->serverTexts->setVisible(server);
    m_ui->serverControls->setVisible(server);
    m_ui->packageSelector->setVisible(m_model.view() == ManagerTab::Advanced);
    if (m_model.view() == ManagerTab::Advanced) {
        // The selector is refilled with its signals held, so the rebuild is not taken as a choice.
        const QSignalBlocker quietSelector(m_ui->packageSelector);
        m_ui->packageSelector->clear();
        for (const auto &choice : m_model.packageChoices())
            m_ui->packageSelector->addItem(toQt(choice));
        m_ui->packageSelector->setCurrentIndex(m_model.packageChoice());
    }
    m_ui->plannedText->setText(toQt(m_model.plannedDownloadText()));
    m_ui->downloadButton->setEnabled(m_model.anythingFlagged());
    // Done last, after the reload, so the kept keys are turned into row numbers of the new rows.
    selectRows(m_model.rowsOf(selection));
}

void ManagerWindow::tick()
{
    // The counter rises once a second and is handed to the model, which forms the caption from it;
    // the enabled state is checked again on each tick.
    m_ui->downloadButton->setText(toQt(m_model.downloadCaption(m_flashCounter)));
    m_ui->downloadButton->setEnabled(m_model.anythingFlagged());
    ++m_flashCounter;
}

QString ManagerWindow::toolTipText(int, QWidget &control, const QPoint &)
{
    for (std::size_t i = 0; i < ManagerModel::kButtons; ++i) {
        if (actionButtons()[i] == &control)
            return toQt(m_model.buttonToolTip(i));
    }
    return {}; // the list has none
}

std::array<QPushButton *, ManagerModel::kButtons> ManagerWindow::actionButtons() const
{
    // This order is the button index the model's captions, tool tips and actions use.
    return {m_ui->actionButton1, m_ui->actionButton2, m_ui->actionButton3,
            m_ui->actionButton4, m_ui->actionButton5, m_ui->actionButton6};
}

void ManagerWindow::button(std::size_t index)
{
    // Focus goes back to the list so keyboard work goes on there after a click.
    m_ui->list->setFocus();
    const auto actions = managerActions(m_model.view());
    // Buttons past the view's actions, or on an action with no caption, do nothing.
    if (index >= actions.size() || !actions[index].caption)
        return;
    if (actions[index].id == ManagerActionId::BindTo) {
        // The button shows the pop-up menu's sub-menu beneath it.
        if (!selectedRows().empty()) {
            QMenu holder(this);
            QWidget *at = actionButtons()[index];
            // holder only gives the sub-menu a parent; exec blocks until a choice is made or the
            // menu closes, and the sub-menu goes with holder when this block ends.
            bindMenu(holder)->exec(at->mapToGlobal(QPoint(0, at->height())));
        }
        // The list is refreshed whether or not the menu opened.
        refresh();
        return;
    }
    perform(actions[index]);
}

void ManagerWindow::perform(const ManagerAction &action)
{
    const auto rows = selectedRows();
    switch (action.id) {
    case ManagerActionId::ManualDownload:
        QDesktopServices::openUrl(QUrl(toQt(m_model.manualDownloadUrl(rows))));
        break;
    case ManagerActionId::DeactivatePackages:
        deactivatePackages();
        break;
    case ManagerActionId::EditPackage:
        editPackage();
        break;
    case ManagerActionId::Dissolve:
        dissolve();
        break;
    case ManagerActionId::Uninstall:
        uninstall();
        break;
    case ManagerActionId::SelectChildren:
        selectRows(m_model.childRows(rows));
        // Only the selection changes here, so no refresh follows.
        return;
    case ManagerActionId::OpenFolder:
        openFolder();
        break;
    case ManagerActionId::BindTo:
        break; // a menu of packages, which the button and the pop-up menu show
    default:
        // Actions marked long run through command, off the UI thread, with the row list copied
        // into the job; the others run directly on this thread.
        if (action.longJob)
            command([this, id = action.id, rows] { m_model.perform(id, rows); });
        else
            m_model.perform(action.id, rows);
        break;
    }
    refresh();
}

QMenu *ManagerWindow::bindMenu(QMenu &parent)
{
    QMenu *menu = parent.addMenu(text("DSTR_MANAGER_ADV_POP_BINDTO"));
    connect(menu->addAction(text("DSTR_MANAGER_ADV_POP_BINDTO_NEW")), &QAction::triggered, this,
            &ManagerWindow::newPackage);
    // Each choice is a caption and whether it may be picked; choices that may not still show,
    // disabled.
    const auto choices = m_model.bindChoices();
    for (std::size_t i = 0; i < choices.size(); ++i) {
        QAction *choice = menu->addAction(toQt(choices[i].first));
        choice->setEnabled(choices[i].second);
        connect(choice, &QAction::triggered, this, [this, i] {
            const auto rows = selectedRows();
            // The rows are read when the item is chosen, not when the menu was built.
            command([this, rows, i] { m_model.bindTo(rows, i); });
        });
    }
    return menu;
}

void ManagerWindow::contextMenu(const QPoint &at)
{
    const auto rows = selectedRows();
    // No menu with nothing selected or while the files are read-only.
    if (rows.empty() || m_model.readOnlyFiles())
        return;
    QMenu menu(this);
    for (const ManagerAction &action : managerActions(m_model.view())) {
        // An action without a pop-up caption stands for the bind sub-menu, which is inserted at
        // its place in the list.
        if (!action.popup) {
            bindMenu(menu);
            continue;
        }
        QAction *item = menu.addAction(text(action.popup));
        // Actions for a single row are disabled while several rows are chosen.
        item->setEnabled(!(action.singleRow && rows.size() > 1));
        connect(item, &QAction::triggered, this, [this, &action] { perform(action); });
    }
    menu.exec(m_ui->list->viewport()->mapToGlobal(at));
}

bool ManagerWindow::ask(const char *textLabel, const char *titleLabel, const QString &prefix)
{
    // No is the default button, so Enter alone declines.
    return QMessageBox::warning(this, text(titleLabel), prefix + text(textLabel), QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

void ManagerWindow::deactivatePackages()
{
    const auto rows = selectedRows();
    std::vector<std::size_t> toAsk;
    command([this, rows, &toAsk] { toAsk = m_model.deactivatePackages(rows); });
    // The loop reads toAsk only after command has returned; each package the model lists is
    // confirmed by itself, and each yes is deactivated in a command of its own.
    for (const auto package : toAsk) {
        const QString name = text("DSTR_MANAGER_PK_DEACT1") + toQt(m_model.packageName(package));
        if (ask("DSTR_MANAGER_PK_DEACT2", "DSTR_MANAGER_PK_DEACT_TITLE", name))
            command([this, package] { m_model.deactivatePackage(package); });
    }
}

void ManagerWindow::editPackage()
{
    // The standard packages keep their names: there is nothing to edit.
    const std::size_t package = m_model.firstEditablePackage(selectedRows());
    // kNone means no selected row can be edited, so no dialog opens.
    if (package == ManagerRow::kNone)
        return;
    PackageDialog dialog(
        language(), "DSTR_NEWPACK_TITLE_EDIT", m_model.packageName(package), m_model.packageComment(package),
        [this, package](const std::string &name, const std::string &comment) {
            PackageNameCheck check = PackageNameCheck::Ok;
            // The dialog calls this with the name and comment entered; the model's check is passed
            // back to it as the result.
            command([&] { check = m_model.editPackage(package, name, comment); });
            return check;
        },
        this);
    dialog.exec();
}

void ManagerWindow::newPackage()
{
    const auto rows = selectedRows();
    PackageDialog dialog(
        language(), "DSTR_NEWPACK_TITLE", {}, {},
        [this, rows](const std::string &name, const std::string &comment) {
            PackageNameCheck check = PackageNameCheck::Ok;
            command([&] { check = m_model.bindToNewPackage(rows, name, comment); });
            return check;
        },
        this);
    dialog.exec();
}

void ManagerWindow::dissolve()
{
    const auto rows = selectedRows();
    if (!rows.empty() && ask("DSTR_MANAGER_PK_WDIS", "DSTR_MANAGER_PK_WDIS_TITLE"))
        command([this, rows] { m_model.dissolve(rows); });
}

void ManagerWindow::uninstall()
{
    const auto rows = selectedRows();
    // Two confirmations in turn; nothing selected, or a no to either, stops before anything is
    // removed.
    if (rows.empty() || !ask("DSTR_MANAGER_PK_WUN", "DSTR_MANAGER_PK_WUN_TITLE") ||
        !ask("DSTR_MANAGER_PK_WDEL", "DSTR_MANAGER_PK_WDEL_TITLE"))
        return;
    command([this, rows] { m_model.uninstall(rows); });
}

void ManagerWindow::command(const std::function<void()> &job)
{
    // Keys are taken before the job, so the same items are selected again after it even if their
    // rows moved.
    const auto kept = m_model.keysOf(selectedRows());
    runOffTheUiThread(*this, text("DSTR_MANAGER_TITLE") + QStringLiteral(": ") + text("DSTR_LINUX_MANAGER_WORKING"),
                      job);
    refresh(kept);
    // Any problem text is shown as a warning after the list already shows the new state.
    const std::string problem = m_model.takeSaveProblem();
    if (!problem.empty())
        QMessageBox::warning(this, text("DSTR_MANAGER_TITLE"), toQt(problem));
}

void ManagerWindow::openFolder()
{
    const std::string folder = m_model.folderToOpen(selectedRows());
    if (!folder.empty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

void ManagerWindow::download()
{
    PackageDownload run(m_database, language(), m_place);
    // A folder that is refused ends the download before the progress window opens.
    if (!run.chooseInstallFolder(fromQt(m_ui->installFolderBox->currentText()))) {
        QMessageBox::warning(this, text("DSTR_MANAGER_AA_INVFOL_TITLE"), text("DSTR_MANAGER_AA_INVFOL"));
        return;
    }
    std::vector<DownloadEngine::Outcome> outcomes;
    {
        // The dialog is scoped so it is closed and gone before the saving and reporting below.
        DownloadDialog dialog(language(), run.start(m_model.installExisting()), this);
        dialog.exec();
        outcomes = dialog.outcomes();
    }
    const Failure saved = run.finish();
    // The saved result reaches the model through command, so the list is refreshed and a save
    // problem reported as after any other change.
    command([&] { m_model.downloaded(saved); });
    // What was installed may bring mod folders of its own.
    showAutoDetectedMods();
    // The progress window is gone: what it did is said here, success too.
    const QString summary = toQt(downloadSummary(outcomes, language()));
    // all_of is true for an empty list, so with no outcomes a summary that is not empty shows as
    // information.
    const bool allInstalled = std::all_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o.installed; });
    // An empty summary opens no box.
    if (summary.isEmpty())
        return;
    if (allInstalled)
        QMessageBox::information(this, text("DSTR_DOWNLOAD_TITLE"), summary);
    else
        QMessageBox::warning(this, text("DSTR_DOWNLOAD_TITLE"), summary);
}

} // namespace garrison::gui
