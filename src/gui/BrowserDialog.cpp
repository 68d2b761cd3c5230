// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/BrowserDialog.h"

#include "gui/InternetPage.h"
#include "gui/QtText.h"
#include "ui_BrowserDialog.h"

#include <QHeaderView>
#include <QMessageBox>

#include <set>

namespace garrison::gui {

namespace {

// The timer fires poll every 200 ms, which drives both the Internet page and the central-server
// browser in small steps, so the dialog never blocks waiting for the network.
constexpr int kPollMs = 200;

} // namespace

BrowserDialog::BrowserDialog(const LanguageTable &language, AddonBrowser *central, InternetBrowser &internet,
                             const QString &memoryFolder, QWidget *parent)
    : ToolTipDialog(language, parent), m_ui(std::make_unique<Ui::BrowserDialog>()), m_browser(central),
      m_internet(internet), m_memory(memoryFolder)
{
    m_ui->setupUi(this);
    // The Internet page gets the memory folder string with BuddyList::kFileName appended as the
    // path of the buddies file it reads and lets the player edit.
    m_internetPage =
        new InternetPage(internet, (memoryFolder + QString::fromLatin1(BuddyList::kFileName)).toStdString(), this);
    m_ui->sources->addTab(m_internetPage, tr("Internet"));
    // With no central server, tab 0 (the central list) is disabled and the Internet tab shown, so
    // onInternetPage is true from the start and poll returns after serving the Internet page.
    if (!m_browser) {
        m_ui->sources->setTabEnabled(0, false);
        m_ui->sources->setCurrentWidget(m_internetPage);
    }
    initialiseToolTips();
    m_ui->serverList->setAccessibleName(windowTitle());
    QFont heading(text("DSTR_AABROWSER_HEAD_FONT"));
    heading.setPointSize(15);
    m_ui->heading->setFont(heading);
    QHeaderView *header = m_ui->serverList->header();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setStretchLastSection(false);
    m_ui->serverList->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);

    // A game box changes which rows qualify, so the list is rebuilt from scratch; the polling path
    // only appends rows that arrived since.
    connect(m_ui->resistanceBox, &QCheckBox::toggled, this, [this] { showRows(true); });
    connect(m_ui->flashpointBox, &QCheckBox::toggled, this, [this] { showRows(true); });
    connect(m_ui->serverList, &QTreeWidget::itemSelectionChanged, this, &BrowserDialog::enableSelect);
    connect(m_ui->serverList, &QTreeWidget::itemDoubleClicked, this, &BrowserDialog::choose);
    connect(m_internetPage, &InternetPage::selectionChanged, this, &BrowserDialog::enableSelect);
    connect(m_internetPage, &InternetPage::chosen, this, &BrowserDialog::choose);
    connect(m_ui->sources, &QTabWidget::currentChanged, this, &BrowserDialog::enableSelect);
    connect(m_ui->selectButton, &QPushButton::clicked, this, &BrowserDialog::choose);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_timer, &QTimer::timeout, this, &BrowserDialog::poll);
    m_timer.start(kPollMs);
    // When a saved header state is restored, the Internet page is told to keep those widths
    // instead of fitting its columns to their texts.
    m_memory.restoreSize(*this, QStringLiteral("browser"));
    if (m_memory.restoreHeader(m_internetPage->header(), QStringLiteral("internet")))
        m_internetPage->keepChosenWidths();
}

BrowserDialog::~BrowserDialog() = default;

void BrowserDialog::done(int result)
{
    // Window size and Internet header state are saved here because accept and reject both end in
    // done, so Select, Cancel, Escape and the lookup failure below all save them.
    m_memory.saveSize(*this, QStringLiteral("browser"));
    m_memory.saveHeader(m_internetPage->header(), QStringLiteral("internet"));
    ToolTipDialog::done(result);
}

void BrowserDialog::poll()
{
    m_internetPage->poll();
    if (!m_browser)
        return;
    // The state is read before poll so the step from Resolving to HostUnknown is seen in the one
    // call where it happens.
    const bool wasResolving = m_browser->state() == AddonBrowser::State::Resolving;
    // When poll returns true, the new rows are appended to what the list already shows, keeping
    // selection and scroll position.
    if (m_browser->poll()) {
        showRows(false);
        // The Internet rows of the servers the central server lists have an Auto-Addon server.
        std::set<std::string> addresses;
        // rows(true, true) takes both games whatever the check boxes say, so which Internet rows
        // get marked does not depend on the filter shown.
        for (const auto &row : m_browser->rows(true, true))
            addresses.insert(row.address);
        m_internet.markAutoAddon(addresses);
    }
    // The timer is stopped before the message box because the modal box runs its own event loop,
    // in which the timer would call poll again.
    if (wasResolving && m_browser->state() == AddonBrowser::State::HostUnknown) {
        // Nothing can come: say so rather than wait in front of an empty list.
        m_timer.stop();
        QMessageBox::warning(this, windowTitle(), text("DSTR_MAIN_AABROWSEDNSERROR"));
        reject();
    }
}

void BrowserDialog::showRows(bool fromScratch)
{
    if (fromScratch)
        m_ui->serverList->clear();
    // Entries only ever add up in arrival order: the rows not shown yet are the last ones.
    const auto rows = m_browser->rows(m_ui->resistanceBox->isChecked(), m_ui->flashpointBox->isChecked());
    // The loop starts at the number of items already in the tree: with 5 shown and 8 rows now, it
    // adds rows 5, 6 and 7 only.
    for (auto i = static_cast<std::size_t>(m_ui->serverList->topLevelItemCount()); i < rows.size(); ++i) {
        // Column 2 holds the address, which choose reads back as the selected address.
        auto *item = new QTreeWidgetItem(
            {toQt(rows[i].name), QString::fromStdString(rows[i].players), QString::fromStdString(rows[i].address)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        m_ui->serverList->addTopLevelItem(item);
    }
}

bool BrowserDialog::onInternetPage() const
{
    return m_ui->sources->currentWidget() == m_internetPage;
}

void BrowserDialog::enableSelect()
{
    // Select is enabled only when the visible tab has a selection: a non-empty address on the
    // Internet page, any selected item on the central list.
    m_ui->selectButton->setEnabled(onInternetPage() ? !m_internetPage->selectedAddress().empty()
                                                    : !m_ui->serverList->selectedItems().isEmpty());
}

void BrowserDialog::choose()
{
    // Double-click, Select and the Internet page's chosen signal all end here; an empty address
    // leaves the dialog open.
    if (onInternetPage()) {
        m_selected = m_internetPage->selectedAddress();
        if (!m_selected.empty())
            accept();
        return;
    }
    const auto selected = m_ui->serverList->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the first selected item counts; its address column becomes the result read through
    // selectedAddress.
    m_selected = selected.front()->text(2).toStdString();
    accept();
}

} // namespace garrison::gui
