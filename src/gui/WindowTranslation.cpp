// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowTranslation.h"

#include "gui/QtText.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

namespace garrison::gui {

namespace {

// Texts are cut to one byte less than this before lookup.
constexpr std::size_t kTextBuffer = 1024;

// Walks up from the widget's parent until the window itself. Any dialog met on the way owns the
// widget, and that dialog translates it.
bool insideOtherDialog(const QWidget &widget, const QWidget &window)
{
    for (const QWidget *parent = widget.parentWidget(); parent && parent != &window; parent = parent->parentWidget()) {
        if (qobject_cast<const QDialog *>(parent))
            return true;
    }
    return false;
}

} // namespace

QString translatedText(const QString &text, const LanguageTable &language)
{
    // An empty text stays empty, with no lookup.
    if (text.isEmpty())
        return text;
    std::string bytes = fromQt(text);
    // Example: a 1500-byte text keeps its first 1023 bytes, then is resolved.
    if (bytes.size() >= kTextBuffer)
        bytes.resize(kTextBuffer - 1);
    return toQt(language.resolve(bytes));
}

void translateWindow(QWidget &window, const LanguageTable &language)
{
    window.setWindowTitle(translatedText(window.windowTitle(), language));
    for (QWidget *child : window.findChildren<QWidget *>()) {
        // A nested dialog and everything inside it are skipped here.
        if (qobject_cast<QDialog *>(child) || insideOtherDialog(*child, window))
            continue;
        // What a screen reader says is translated like what the screen shows.
        if (!child->accessibleName().isEmpty())
            child->setAccessibleName(translatedText(child->accessibleName(), language));
        // Each widget takes only the first of these branches its type matches, so a check box is
        // handled as a button.
        if (auto *button = qobject_cast<QAbstractButton *>(child))
            button->setText(translatedText(button->text(), language));
        else if (auto *label = qobject_cast<QLabel *>(child))
            label->setText(translatedText(label->text(), language));
        else if (auto *group = qobject_cast<QGroupBox *>(child))
            group->setTitle(translatedText(group->title(), language));
        else if (auto *tabs = qobject_cast<QTabWidget *>(child)) {
            for (int i = 0; i < tabs->count(); ++i)
                tabs->setTabText(i, translatedText(tabs->tabText(i), language));
        } else if (auto *tree = qobject_cast<QTreeWidget *>(child)) {
            // A tree's column titles are the texts of its header item, one per column.
            QTreeWidgetItem *header = tree->headerItem();
            for (int i = 0; i < header->columnCount(); ++i)
                header->setText(i, translatedText(header->text(i), language));
        }
    }
}

void translateMenu(QMenu &menu, const LanguageTable &language)
{
    for (QAction *action : menu.actions()) {
        if (action->isSeparator())
            continue;
        const QString text = translatedText(action->text(), language);
        // An action whose text resolves to itself is left untouched.
        if (text != action->text())
            action->setText(text);
        // An item that opens a sub-menu has its own text translated first, then every item below
        // it, to any depth.
        if (QMenu *sub = action->menu())
            translateMenu(*sub, language);
    }
}

} // namespace garrison::gui
