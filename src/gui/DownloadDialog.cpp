// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/DownloadDialog.h"

#include "addondb/Package.h"
#include "gui/QtText.h"
#include "gui/WindowTranslation.h"
#include "ui_DownloadDialog.h"

#include <algorithm>

namespace garrison::gui {

namespace {

void showBar(QProgressBar &bar, const DownloadDisplay::Bar &values)
{
    // A range of 0 would make Qt draw a busy bar: nothing to do yet shows empty.
    bar.setRange(0, static_cast<int>(std::clamp<std::uint32_t>(values.range, 1, INT32_MAX)));
    // The position is capped at the range, so 120 of 100 draws a full bar; with a range of 0 it
    // becomes 0 of 1, an empty bar.
    bar.setValue(static_cast<int>(std::min(values.position, values.range)));
}

} // namespace

DownloadDialog::DownloadDialog(const LanguageTable &language, DownloadEngine &engine, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::DownloadDialog>()), m_engine(engine)
{
    m_ui->setupUi(this);
    translateWindow(*this, language);
    // A screen reader names each bar and value after what it measures.
    const auto resolved = [&](const char *label) {
        return toQt(language.resolve(label));
    };
    m_ui->fileBar->setAccessibleName(resolved("DSTR_LINUX_DOWNLOAD_FILE_BAR"));
    m_ui->totalBar->setAccessibleName(resolved("DSTR_LINUX_DOWNLOAD_TOTAL_BAR"));
    m_ui->installBar->setAccessibleName(resolved("DSTR_LINUX_DOWNLOAD_INSTALL_BAR"));
    // The visible label minus its colon names the value beside it: "Installing:" gives
    // "Installing".
    m_ui->installingName->setAccessibleName(m_ui->installingLabel->text().remove(QLatin1Char(':')));
    m_ui->downloadingName->setAccessibleName(m_ui->downloadingLabel->text().remove(QLatin1Char(':')));
    m_ui->speedText->setAccessibleName(resolved("DSTR_LINUX_DOWNLOAD_SPEED"));
    m_ui->elapsedText->setAccessibleName(m_ui->elapsedLabel->text().remove(QLatin1Char(':')));
    m_ui->leftText->setAccessibleName(m_ui->leftLabel->text().remove(QLatin1Char(':')));
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &DownloadDialog::reject);
    connect(&m_barsTimer, &QTimer::timeout, this, &DownloadDialog::showBars);
    connect(&m_textsTimer, &QTimer::timeout, this, &DownloadDialog::showTexts);
    // Bars refresh every 100 ms for smooth movement, texts every 500 ms, so speed and times change
    // at a readable pace.
    m_barsTimer.start(100);
    m_textsTimer.start(500);
}

DownloadDialog::~DownloadDialog()
{
    // Cancel then wait, so no transfer of the engine goes on once the window is gone; both are
    // called even when the engine has already finished.
    m_engine.cancel();
    m_engine.wait();
}

void DownloadDialog::reject()
{
    // Only a finished engine lets the dialog close; before that Cancel asks the engine to stop and
    // disables itself, and showBars closes the window with accept once the engine reports
    // finished, so outcomes tell what was done.
    if (m_engine.finished()) {
        QDialog::reject();
        return;
    }
    m_engine.cancel();
    m_ui->cancelButton->setEnabled(false);
}

void DownloadDialog::showBars()
{
    const DownloadDisplay display = m_engine.bars();
    showBar(*m_ui->fileBar, display.file);
    showBar(*m_ui->totalBar, display.total);
    showBar(*m_ui->installBar, display.install);
    // The bars are drawn before the finished check, so their last values show; both timers stop
    // and the engine is waited for before accept closes the dialog.
    if (m_engine.finished()) {
        m_barsTimer.stop();
        m_textsTimer.stop();
        m_engine.wait();
        accept();
    }
}

void DownloadDialog::showTexts()
{
    // The current file time is passed so the engine can work out speed, elapsed time and time
    // left.
    const DownloadDisplay display = m_engine.display(currentFileTime());
    m_ui->downloadingName->setText(toQt(display.downloading));
    m_ui->installingName->setText(toQt(display.installing));
    m_ui->speedText->setText(toQt(display.speed));
    m_ui->fileText->setText(toQt(display.fileText));
    m_ui->totalText->setText(toQt(display.totalText));
    m_ui->percentText->setText(toQt(display.percent));
    m_ui->leftText->setText(toQt(display.timeLeft));
    m_ui->elapsedText->setText(toQt(display.elapsed));
    m_ui->noticeText->setText(toQt(display.notice));
}

} // namespace garrison::gui
