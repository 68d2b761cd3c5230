// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/BuddiesDialog.h"

#include "app/BuddyList.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace garrison::gui {

BuddiesDialog::BuddiesDialog(std::string path, QWidget *parent) : QDialog(parent), m_path(std::move(path))
{
    setWindowTitle(tr("Buddies"));
    auto *intro = new QLabel(tr("Friends' names as they play under. * stands for any letters, ? for one; "
                                "letter case does not matter."),
                             this);
    intro->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("buddiesList"));
    m_list->setAccessibleName(tr("Buddies"));
    auto *nameLabel = new QLabel(tr("&Name:"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("buddyName"));
    m_name->setAccessibleName(tr("Name"));
    // The label's &N shortcut moves focus to the name field.
    nameLabel->setBuddy(m_name);
    m_add = new QPushButton(tr("&Add"), this);
    m_add->setObjectName(QStringLiteral("addBuddyButton"));
    m_remove = new QPushButton(tr("&Remove"), this);
    m_remove->setObjectName(QStringLiteral("removeBuddyButton"));
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("buddyProblem"));
    m_problem->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto *entry = new QHBoxLayout;
    entry->addWidget(nameLabel);
    entry->addWidget(m_name, 1);
    entry->addWidget(m_add);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addWidget(m_remove, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(entry);
    layout->addLayout(listRow, 1);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);

    connect(m_add, &QPushButton::clicked, this, &BuddiesDialog::add);
    // Return in the field runs add even while the Add button is disabled, so an empty name also
    // reaches BuddyList::refusal and its message.
    connect(m_name, &QLineEdit::returnPressed, this, &BuddiesDialog::add);
    connect(m_name, &QLineEdit::textChanged, this, &BuddiesDialog::enableButtons);
    connect(m_remove, &QPushButton::clicked, this, &BuddiesDialog::removeSelected);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &BuddiesDialog::enableButtons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The list and both buttons' states come from the file as it is when the dialog opens.
    showList();
}

void BuddiesDialog::add()
{
    // Typed text is UTF-8 here: names are matched as Unicode, not in the game's code page.
    const std::string name = m_name->text().trimmed().toStdString();
    // Each change starts from the file read now, not from the names shown, so edits made elsewhere
    // since the list was drawn are kept.
    BuddyList list = BuddyList::load(m_path);
    // refusal gives an empty string for an acceptable name; anything else is shown as the problem
    // and nothing is written.
    if (const std::string refused = BuddyList::refusal(name); !refused.empty()) {
        m_problem->setText(QString::fromStdString(refused));
        return;
    }
    // add returns false for a name already in the list; the file is then left untouched.
    if (!list.add(name)) {
        m_problem->setText(tr("\"%1\" is a buddy already.").arg(QString::fromStdString(name)));
        return;
    }
    // A Failure tests true when the save failed; its why() text is shown and the typed name stays
    // so it can be tried again.
    if (const Failure failed = list.save(m_path)) {
        m_problem->setText(tr("Not saved: %1").arg(QString::fromStdString(failed.why())));
        return;
    }
    // Only after a successful save are the problem text and the field cleared and the list
    // reloaded from the file.
    m_problem->clear();
    m_name->clear();
    showList();
}

void BuddiesDialog::removeSelected()
{
    BuddyList list = BuddyList::load(m_path);
    // Names are removed by the text shown, in the list just read, so a name already gone from the
    // file is simply not found.
    for (const QListWidgetItem *item : m_list->selectedItems())
        list.remove(item->text().toStdString());
    if (const Failure failed = list.save(m_path)) {
        m_problem->setText(tr("Not saved: %1").arg(QString::fromStdString(failed.why())));
        return;
    }
    m_problem->clear();
    showList();
}

void BuddiesDialog::showList()
{
    // The list is always rebuilt from the file, which also drops any selection, so enableButtons
    // then disables Remove.
    m_list->clear();
    const BuddyList list = BuddyList::load(m_path);
    for (const auto &name : list.names())
        m_list->addItem(QString::fromStdString(name));
    enableButtons();
}

void BuddiesDialog::enableButtons()
{
    // trimmed keeps a name of spaces alone from enabling Add.
    m_add->setEnabled(!m_name->text().trimmed().isEmpty());
    m_remove->setEnabled(!m_list->selectedItems().isEmpty());
}

} // namespace garrison::gui
