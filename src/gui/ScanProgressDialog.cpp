// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ScanProgressDialog.h"

#include "gui/QtText.h"
#include "gui/WindowTranslation.h"
#include "ui_ScanProgressDialog.h"

namespace garrison::gui {

ScanProgressDialog::ScanProgressDialog(const LanguageTable &language, const AddonDatabase &database, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ScanProgressDialog>())
{
    m_ui->setupUi(this);
    translateWindow(*this, language);
    // Skip rejects the dialog.
    connect(m_ui->skipButton, &QPushButton::clicked, this, &QDialog::reject);
    // The database is captured by reference, so it must outlive the dialog. Every tick reads its
    // current progress text.
    connect(&m_timer, &QTimer::timeout, this, [this, &database] {
        // Long paths keep the window's size: the middle gives way.
        const QString path = toQt(database.progressText());
        const QFontMetrics metrics(m_ui->progressText->font());
        // The path is elided to the label's width at that moment, so it shrinks or grows with the
        // label.
        m_ui->progressText->setText(metrics.elidedText(path, Qt::ElideMiddle, m_ui->progressText->width()));
    });
    // The label is refreshed every 200 ms while the dialog exists.
    m_timer.start(200);
}

ScanProgressDialog::~ScanProgressDialog() = default;

} // namespace garrison::gui
