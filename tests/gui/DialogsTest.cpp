// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/BuddiesDialog.h"
#include "gui/EqualModDialog.h"
#include "gui/PathSetupDialog.h"
#include "gui/ServerSetupDialog.h"

#include "gui/GuiTestSupport.h"
#include "lang/LanguageLoader.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

using namespace garrison;
using namespace garrison::gui;

namespace {

// The path does not exist, so the table keeps the English texts the expectations below compare
// against. It is static so the file is loaded once and the table outlives every dialog built from
// it.
const LanguageTable &english()
{
    static const LanguageTable table = loadLanguageTable("/nonexistent/garrisonlanguage.ini");
    return table;
}

// First-column texts of the top-level rows, in the order shown.
QStringList rows(const QTreeWidget &list)
{
    QStringList names;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        names << list.topLevelItem(i)->text(0);
    return names;
}

// Looks a widget up by object name. EXPECT_NE puts the missing name into the failure message.
template <typename Widget>
Widget &child(QWidget &dialog, const char *name)
{
    auto *widget = dialog.findChild<Widget *>(name);
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
}

void click(QWidget &dialog, const char *button)
{
    QTest::mouseClick(&child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Making the row current is what the list's buttons act on next.
void selectRow(QWidget &dialog, const char *list, int row)
{
    auto &tree = child<QTreeWidget>(dialog, list);
    tree.setCurrentItem(tree.topLevelItem(row));
}

// Each case builds a fresh dialog. exec() blocks, so the click is scheduled through whenModalOpens
// before it. Force and Accept both end with Accepted; only answer() tells them apart.
TEST(EqualModDialog, EachButtonGivesItsAnswer)
{
    const struct {
        const char *button;
        LaunchView::EqualModAnswer answer;
        int result;
    } cases[] = {{"acceptButton", LaunchView::EqualModAnswer::Accept, QDialog::Accepted},
                 {"cancelButton", LaunchView::EqualModAnswer::Cancel, QDialog::Rejected},
                 {"forceButton", LaunchView::EqualModAnswer::Force, QDialog::Accepted}};
    for (const auto &c : cases) {
        EqualModDialog dialog(english());
        EXPECT_EQ(dialog.windowTitle(), "EqualModRequired warning");
        test::whenModalOpens([&](QWidget &open) { click(open, c.button); });
        EXPECT_EQ(dialog.exec(), c.result) << c.button;
        EXPECT_EQ(dialog.answer(), c.answer) << c.button;
    }
}

TEST(ServerSetupDialog, ModListsFollowTheButtonsAndOkJoinsThem)
{
    ServerSetupInputs inputs;
    inputs.modFolders = {"zeta", "alpha", "Beta"};
    inputs.editing = true;
    ServerEntry entry;
    entry.address = "192.0.2.1";
    entry.name = "Club";
    // Names are split on ';' and trimmed. "BETA" matches the folder "Beta" regardless of case, so
    // Beta leaves the available list and the entry's spelling is shown. "missing" has no folder
    // but still stays on the load list.
    entry.manualMods = " BETA ; missing";
    ServerSetupDialog dialog(english(), inputs, entry, "/games/ofp/");
    dialog.show(); // double clicks need the lists on screen
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto &available = child<QTreeWidget>(dialog, "availableList");
    auto &toLoad = child<QTreeWidget>(dialog, "toLoadList");
    // Available folders are sorted regardless of case and exclude whatever is already loaded.
    EXPECT_EQ(rows(available), (QStringList{"alpha", "zeta"}));
    EXPECT_EQ(rows(toLoad), (QStringList{"BETA", "missing"}));

    selectRow(dialog, "availableList", 1);
    // Row 1 of the sorted available list is zeta, which is appended to the end of the load list.
    click(dialog, "addModButton"); // zeta
    EXPECT_EQ(rows(toLoad), (QStringList{"BETA", "missing", "zeta"}));
    selectRow(dialog, "toLoadList", 2);
    click(dialog, "upButton");
    // The second move acts on zeta again, which is only possible if the selection followed it
    // after the first move.
    click(dialog, "upButton"); // still selected after each move
    EXPECT_EQ(rows(toLoad), (QStringList{"zeta", "BETA", "missing"}));
    click(dialog, "upButton"); // the first stays
    EXPECT_EQ(rows(toLoad), (QStringList{"zeta", "BETA", "missing"}));
    selectRow(dialog, "toLoadList", 1);
    click(dialog, "removeModButton");
    // The removed name returns to the available list in the spelling it had on the load list,
    // sorted into place.
    EXPECT_EQ(rows(available), (QStringList{"alpha", "BETA"}));
    const QPoint onAlpha = available.visualItemRect(available.topLevelItem(0)).center();
    // The single click selects alpha before the double click, and the dialog must be exposed on
    // screen for the view to take the mouse events.
    QTest::mouseClick(available.viewport(), Qt::LeftButton, {}, onAlpha);
    QTest::mouseDClick(available.viewport(), Qt::LeftButton, {}, onAlpha);
    // A double click on an available row appends it to the load list, like the add button.
    EXPECT_EQ(rows(toLoad), (QStringList{"zeta", "missing", "alpha"}));

    child<QLineEdit>(dialog, "paramEdit").setText("  -name=X  ");
    click(dialog, "okButton");
    // The load list is joined with ';' and no spaces, in its current order.
    EXPECT_EQ(dialog.result().manualMods, "zeta;missing;alpha");
    // Leading and trailing spaces of the parameter field are trimmed.
    EXPECT_EQ(dialog.result().startupParameters, "-name=X");
    EXPECT_EQ(dialog.result().name, "Club");
}

TEST(ServerSetupDialog, ANewEntryAndTheLocalMode)
{
    // With no entry and no inputs, the dialog behaves as for a new network entry: automatic mod
    // selection on and editable, and description and auto-detect off.
    ServerSetupDialog dialog(english(), ServerSetupInputs{}, ServerEntry{}, "/games/ofp/");
    EXPECT_EQ(dialog.windowTitle(), "Server/single player setup");
    EXPECT_TRUE(child<QCheckBox>(dialog, "autoModBox").isChecked());
    EXPECT_TRUE(child<QCheckBox>(dialog, "autoModBox").isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "loadServerModsBox").isChecked());
    EXPECT_FALSE(child<QLineEdit>(dialog, "descEdit").isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "autoDetectButton").isEnabled());
    EXPECT_EQ(child<QPushButton>(dialog, "upButton").toolTip().left(24), "Move selected mod up (lo");

    child<QLineEdit>(dialog, "addressEdit").setText("198.51.100.11");
    // Found as a plain QWidget, so the check holds whatever button class localButton uses.
    QTest::mouseClick(&child<QWidget>(dialog, "localButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>(dialog, "descEdit").isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog, "addressEdit").isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "autoModBox").isEnabled());
    child<QLineEdit>(dialog, "descEdit").setText("Training");
    QTest::mouseClick(&child<QCheckBox>(dialog, "loadServerModsBox"), Qt::LeftButton); // disabled: nothing
    click(dialog, "okButton");
    EXPECT_TRUE(dialog.result().local);
    EXPECT_EQ(dialog.result().name, "Training");
    // Switching to local disables the address field but keeps its text in the result.
    EXPECT_EQ(dialog.result().address, "198.51.100.11") << "what was typed is kept";
    EXPECT_FALSE(dialog.result().loadServerMods);
}

TEST(ServerSetupDialog, AnEntryThatCannotBeKeptKeepsTheDialogOpenAndSaysWhy)
{
    ServerSetupDialog dialog(english(), ServerSetupInputs{}, ServerEntry{}, "/games/ofp/");
    // A port containing a letter fails validation when OK is pressed.
    child<QLineEdit>(dialog, "addressEdit").setText("192.0.2.1:23o2");
    child<QLineEdit>(dialog, "passwordEdit").setText("typed");
    QString said;
    // The refusal is a modal message box, so its text is captured and the box accepted from a
    // timer while OK is still being handled.
    test::whenModalOpens<QMessageBox>([&](QMessageBox &box) {
        said = box.text();
        box.accept();
    });
    click(dialog, "okButton");
    EXPECT_EQ(said, "Bad address error: the port must be a number from 1 to 65535, not 23o2");
    // Qualified with QDialog:: because the dialog's own result() returns the edited entry instead.
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Rejected) << "not closed";
    // The dialog stays open and keeps every field as typed, so only the address needs correcting.
    EXPECT_EQ(child<QLineEdit>(dialog, "passwordEdit").text(), "typed") << "nothing typed is lost";

    child<QLineEdit>(dialog, "addressEdit").setText("192.0.2.1:2302");
    click(dialog, "okButton");
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(dialog.result().address, "192.0.2.1:2302");
}

TEST(ServerSetupDialog, CopyFromListsTwoHundredAndTakesTheChosenEntry)
{
    ServerSetupInputs inputs;
    inputs.modFolders = {"a", "b"};
    for (int i = 0; i < 250; ++i) {
        ServerEntry entry;
        entry.address = "192.0.2." + std::to_string(i % 250);
        entry.name = "Server " + std::to_string(i);
        // Only entry 2 carries mods and a password, so the copy is told apart from every other
        // entry.
        entry.manualMods = i == 2 ? "b" : "";
        entry.password = i == 2 ? "two" : "";
        inputs.servers.push_back(entry);
    }
    ServerSetupDialog dialog(english(), inputs, ServerEntry{}, "/games/ofp/");
    int offered = 0;
    // The copy menu is a popup, not a modal widget, so whenModalOpens cannot see it. A timer owned
    // by the dialog polls for the active popup instead. Three Down keys from no highlight land on
    // the third action, which is entry 2.
    auto *poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll->stop();
        offered = static_cast<int>(menu->actions().size());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll->start(10);
    click(dialog, "copyFromButton");
    // Only the first 200 of the 250 entries are offered.
    EXPECT_EQ(offered, 200);
    EXPECT_EQ(child<QLineEdit>(dialog, "addressEdit").text(), "192.0.2.2");
    EXPECT_EQ(child<QLineEdit>(dialog, "passwordEdit").text(), "two");
    EXPECT_EQ(rows(child<QTreeWidget>(dialog, "toLoadList")), QStringList{"b"});
    // Copying the mods also moves "b" off the available list.
    EXPECT_EQ(rows(child<QTreeWidget>(dialog, "availableList")), QStringList{"a"});
}

TEST(PathSetupDialog, SearchFindsTheGameOrEndsEmpty)
{
    test::TempFolder temp;
    // The executable name is in mixed case, so the search must match it regardless of case. The
    // second folder holds only a readme.
    temp.write("disk/Games/OFP/OperationFlashpoint.EXE", "");
    temp.write("empty/readme.txt", "");
    // Canonical, because the dialog reports the resolved path, and the temporary folder may lie
    // behind a symlink.
    const std::string real = std::filesystem::canonical(temp.path()).string();
    // The same steps run twice, once over a tree with the game and once over an empty one.
    for (const bool found : {true, false}) {
        PathSetupDialog dialog(english(), {temp / (found ? "disk" : "empty")});
        dialog.show();
        auto &ok = child<QPushButton>(dialog, "okButton");
        auto &cancel = child<QPushButton>(dialog, "cancelButton");
        auto &search = child<QPushButton>(dialog, "searchButton");
        EXPECT_EQ(dialog.windowTitle(), "Garrison path setup");
        EXPECT_FALSE(ok.isEnabled()) << "no folder yet";
        QTest::mouseClick(&search, Qt::LeftButton);
        // While the search runs, its button reads Stop and Cancel is disabled.
        EXPECT_EQ(search.text(), "Stop");
        EXPECT_FALSE(cancel.isEnabled());
        // The button reading Search again marks the end of the search.
        ASSERT_TRUE(test::waitFor([&] { return search.text() == "Search"; })) << found;
        EXPECT_TRUE(ok.isEnabled());
        // After a hit, Cancel stays disabled and only OK remains. After an empty search, Cancel
        // comes back.
        EXPECT_EQ(cancel.isEnabled(), !found);
        EXPECT_EQ(child<QLineEdit>(dialog, "folderEdit").text().toStdString(), found ? real + "/disk/Games/OFP/" : "");
        QTest::mouseClick(&ok, Qt::LeftButton);
        // OK accepts even when nothing was found; folder() is then empty.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.folder(), found ? real + "/disk/Games/OFP/" : "");
    }
}

} // namespace

// Each change is written at once, over what garrison-cli may have written meanwhile.
TEST(BuddiesDialog, AddsAndRemovesNamesInTheFileAndSaysWhatIsRefused)
{
    const test::TempFolder temp;
    const std::string path = temp.write("garrison-buddies.txt", "Alice\n");
    gui::BuddiesDialog dialog(path);
    auto &list = *dialog.findChild<QListWidget *>("buddiesList");
    auto &name = *dialog.findChild<QLineEdit *>("buddyName");
    auto &add = *dialog.findChild<QPushButton *>("addBuddyButton");
    auto &remove = *dialog.findChild<QPushButton *>("removeBuddyButton");
    auto &problem = *dialog.findChild<QLabel *>("buddyProblem");
    ASSERT_EQ(list.count(), 1);
    EXPECT_FALSE(add.isEnabled()) << "nothing typed";
    EXPECT_FALSE(remove.isEnabled()) << "nothing selected";

    // The file is changed behind the dialog. Adding must write over what is on disk now, keeping
    // that line, not the list read at start.
    temp.write("garrison-buddies.txt", "Alice\nBob\n"); // garrison-cli added one
    // setText because QTest types only ASCII. The name includes '*' to show that this character is
    // accepted.
    name.setText(QStringLiteral("Иван*"));              // QTest types ASCII only
    QTest::mouseClick(&add, Qt::LeftButton);
    EXPECT_EQ(temp.read("garrison-buddies.txt"), "Alice\nBob\nИван*\n");
    EXPECT_EQ(list.count(), 3);
    // The name field is cleared after a successful add.
    EXPECT_TRUE(name.text().isEmpty());

    // Return in the name field adds, like the button. The refusal shows that the duplicate check
    // ignores case.
    QTest::keyClicks(&name, "ALICE");
    QTest::keyClick(&name, Qt::Key_Return);
    EXPECT_EQ(problem.text(), "\"ALICE\" is a buddy already.");
    name.setText("#1");
    QTest::mouseClick(&add, Qt::LeftButton);
    // A leading '#' is refused, and the message replaces the previous one.
    EXPECT_EQ(problem.text(), "a name may not start with \"#\"");

    // Row 1 is the name added behind the dialog. Removing it rewrites the file without it and
    // clears the problem text.
    list.setCurrentRow(1);
    ASSERT_TRUE(remove.isEnabled());
    QTest::mouseClick(&remove, Qt::LeftButton);
    EXPECT_EQ(temp.read("garrison-buddies.txt"), "Alice\nИван*\n");
    EXPECT_TRUE(problem.text().isEmpty());
}
