// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ToolTipDialog.h"

#include "gui/QtText.h"
#include "gui/WindowTranslation.h"
#include "lang/ToolTipTable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>

#include <algorithm>

namespace garrison::gui {

ToolTipDialog::ToolTipDialog(const LanguageTable &language, QWidget *parent) : QDialog(parent), m_language(language)
{
}

int ToolTipDialog::controlId(const QWidget &widget)
{
    bool ok = false;
    const int id = widget.property("controlId").toInt(&ok);
    return ok ? id : 0;
}

QWidget *ToolTipDialog::control(int id) const
{
    for (QWidget *child : findChildren<QWidget *>()) {
        if (controlId(*child) == id)
            return child;
    }
    return nullptr;
}

QString ToolTipDialog::text(const char *label) const
{
    return toQt(m_language.resolve(label));
}

void ToolTipDialog::initialiseToolTips()
{
    translateWindow(*this, m_language);
    nameValueFields();
    for (QWidget *child : findChildren<QWidget *>()) {
        const auto entry = toolTipString(controlId(*child));
        if (!entry)
            continue;
        if (*entry == kTextCallback) {
            child->installEventFilter(this);
            continue;
        }
        const QString tip = toQt(m_language.resolve(std::string(*entry)));
        child->setToolTip(tip);
        describe(*child, tip);
    }
}

void ToolTipDialog::describe(QWidget &control, const QString &tip)
{
    // What the tip tells a mouse user, a screen reader says after the name.
    control.setAccessibleDescription(tip);
    // A caption of signs ("...", "-->", "@@") says nothing when read out: the tip names the button.
    auto *button = qobject_cast<QAbstractButton *>(&control);
    if (!button || !control.accessibleName().isEmpty())
        return;
    // An empty caption is one the program fills in later (the news): it names the button then.
    const QString caption = button->text();
    if (!caption.isEmpty() &&
        std::none_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        button->setAccessibleName(tip);
}

void ToolTipDialog::nameValueFields()
{
    // A screen reader reads a value field with its label: "Mission: CTF Eden".
    for (QWidget *field : findChildren<QWidget *>()) {
        const QString labelName = field->property("labelledBy").toString();
        if (labelName.isEmpty())
            continue;
        // The caption is a label or, for a value a check box governs, that box.
        QString name;
        if (const auto *label = findChild<QLabel *>(labelName))
            name = label->text();
        else if (const auto *button = findChild<QAbstractButton *>(labelName))
            name = button->text();
        else
            continue;
        name = name.remove(QLatin1Char('&')).trimmed();
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        field->setAccessibleName(name);
        // An editable box reads its typed text through its line edit.
        if (auto *box = qobject_cast<QComboBox *>(field); box && box->lineEdit())
            box->lineEdit()->setAccessibleName(name);
    }
}

QString ToolTipDialog::toolTipText(int, QWidget &, const QPoint &)
{
    return {};
}

bool ToolTipDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipText(controlId(*widget), *widget, help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, widget);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace garrison::gui
