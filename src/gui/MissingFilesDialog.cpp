// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/MissingFilesDialog.h"

#include "gui/QtText.h"
#include "gui/WindowTranslation.h"
#include "ui_MissingFilesDialog.h"

namespace garrison::gui {

// The missing packages are listed under the form's own message, and each of the three buttons
// closes the dialog with its answer.
MissingFilesDialog::MissingFilesDialog(const LanguageTable &language, const std::vector<std::string> &packages,
                                       QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::MissingFilesDialog>())
{
    m_ui->setupUi(this);
    translateWindow(*this, language);
    // A blank line follows the form's message, then one bullet line per missing package in the
    // order given; with no packages the message just gains a trailing line break.
    QString text = m_ui->message->text() + QStringLiteral("\n");
    for (const auto &package : packages)
        text += QStringLiteral("\n\u2022 ") + toQt(package);
    m_ui->message->setText(text);
    // The font family is looked up in the language table, and the size is set to 9 points whatever
    // the table names.
    QFont font(toQt(language.resolve("DSTR_MISSING_TEXT_FONT")));
    font.setPointSizeF(9);
    m_ui->message->setFont(font);
    // Each slot records its answer before closing, so answer() holds it after exec returns. Cancel
    // rejects while Manager and Force both accept, so the exec result alone cannot tell Manager
    // from Force. Closing the window any other way leaves the default Cancel.
    const auto answerWith = [this](LaunchView::MissingAnswer answer) {
        return [this, answer] {
            m_answer = answer;
            answer == LaunchView::MissingAnswer::Cancel ? reject() : accept();
        };
    };
    connect(m_ui->managerButton, &QPushButton::clicked, this, answerWith(LaunchView::MissingAnswer::Manager));
    connect(m_ui->cancelButton, &QPushButton::clicked, this, answerWith(LaunchView::MissingAnswer::Cancel));
    connect(m_ui->forceButton, &QPushButton::clicked, this, answerWith(LaunchView::MissingAnswer::Force));
}

MissingFilesDialog::~MissingFilesDialog() = default;

} // namespace garrison::gui
