// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/PathSetupDialog.h"

#include "gui/QtText.h"
#include "ui_PathSetupDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace garrison::gui {

namespace {

// While a search runs, poll copies its status into the folder field at this rate.
constexpr int kPollMs = 100;

} // namespace

PathSetupDialog::PathSetupDialog(const LanguageTable &language, std::vector<std::string> searchRoots, QWidget *parent)
    : ToolTipDialog(language, parent), m_ui(std::make_unique<Ui::PathSetupDialog>()), m_search(std::move(searchRoots))
{
    m_ui->setupUi(this);
    initialiseToolTips();
    connect(m_ui->browseButton, &QPushButton::clicked, this, &PathSetupDialog::browse);
    connect(m_ui->searchButton, &QPushButton::clicked, this, &PathSetupDialog::searchOrStop);
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &PathSetupDialog::reject);
    connect(&m_timer, &QTimer::timeout, this, &PathSetupDialog::poll);
    // The timer runs for the dialog's whole life. Outside a search, poll returns early once
    // m_searchHandled is true.
    m_timer.start(kPollMs);
}

PathSetupDialog::~PathSetupDialog() = default;

void PathSetupDialog::browse()
{
    // The filter offers the known start files by name first, then any .exe or .bat in either case.
    const QString filter =
        text("DSTR_PATH_FILETYPE") + QStringLiteral(" (OPERATIONFLASHPOINT.EXE FLASHPOINTRESISTANCE.EXE VBS1.BAT "
                                                    "OperationFlashpoint.exe FlashpointResistance.exe vbs1.bat "
                                                    "ColdWarAssault.exe *.exe *.EXE *.bat *.BAT)");
    const QString file = QFileDialog::getOpenFileName(this, windowTitle(), QString(), filter);
    if (file.isEmpty())
        return;
    // Only the chosen file's absolute folder is kept, always ending in "/".
    m_folder = QFileInfo(file).absolutePath().toStdString();
    if (!m_folder.ends_with('/'))
        m_folder += '/';
    m_ui->folderEdit->setText(QString::fromStdString(m_folder));
    // After a pick, OK is enabled and Cancel is disabled.
    m_ui->okButton->setEnabled(true);
    m_ui->cancelButton->setEnabled(false);
}

void PathSetupDialog::searchOrStop()
{
    // The same button stops a running search. Its outcome is taken by poll once searching() turns
    // false.
    if (m_search.searching()) {
        m_search.stop();
        return;
    }
    m_ui->browseButton->setEnabled(false);
    m_ui->cancelButton->setEnabled(false);
    m_ui->okButton->setEnabled(false);
    m_ui->searchButton->setText(text("DSTR_PATH_STOP"));
    // Clearing m_searchHandled makes the first poll after the search ends take its result exactly
    // once.
    m_folder.clear();
    m_searchHandled = false;
    m_search.start();
}

void PathSetupDialog::poll()
{
    if (m_search.searching()) {
        m_ui->folderEdit->setText(QString::fromStdString(m_search.statusText()));
        return;
    }
    // After a search's result has been taken, later polls change nothing until the next search
    // starts.
    if (m_searchHandled)
        return;
    m_searchHandled = true;
    m_folder = m_search.foundFolder();
    m_ui->folderEdit->setText(QString::fromStdString(m_folder));
    // Cancel is enabled only when nothing was found. OK is enabled either way, so folder() may be
    // empty after OK.
    m_ui->cancelButton->setEnabled(m_folder.empty());
    m_ui->browseButton->setEnabled(true);
    m_ui->okButton->setEnabled(true);
    m_ui->searchButton->setText(text("DSTR_PATH_SEARCH"));
}

void PathSetupDialog::reject()
{
    // The search is stopped and waited for before the dialog closes.
    m_search.stopAndWait();
    ToolTipDialog::reject();
}

} // namespace garrison::gui
