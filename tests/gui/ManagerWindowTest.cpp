// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ManagerWindow.h"

#include "aaserver/OfferedBlockWriter.h"
#include "addondb/DatabaseFile.h"
#include "addondb/OfferedBlock.h"
#include "addondb/ScannerFixture.h"
#include "autoaddon/OfferedModel.h"
#include "gui/GuiTestSupport.h"
#include "lang/LanguageLoader.h"
#include "lang/ShippedLanguages.h"
#include "peers/HttpPeer.h"
#include "platform/FileSystem.h"
#include "support/ZipWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QToolTip>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <zlib.h>

using namespace garrison;
using namespace garrison::gui;

namespace {

std::uint32_t crcOf(const std::string &content)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef *>(content.data()), static_cast<uInt>(content.size())));
}

class ManagerWindowTest : public ::testing::Test, public test::ScannerFixture {
protected:
    // Each test starts from a game folder holding the game's exe and one add-on, scanned and then
    // derived, so the database already knows both files before any offer or window is made.
    ManagerWindowTest()
    {
        file("OperationFlashpoint.exe", "exe");
        file("AddOns/old.pbo", "old");
        scan();
        database.derive();
    }
    // The defaults let a brace list of just a name, as in {"tanks"}, give a served, undelayed,
    // short add-on in the addons folder.
    struct Offer {
        std::string name;
        // When false, the package is still listed with its URL, but no route answers it; the first
        // test sees this as "the server answered 404".
        bool served = true;
        std::chrono::milliseconds blockDelay{0};
        std::size_t addonSize = 0; // 0: a short text
        // The route serves ranges only when an etag is given (see ranges below), so only then can
        // a cancelled download go on later.
        std::string etag{};        // with one, parts are served
        // Joined to the file name with a backslash: "@tanks\\AddOns" gives
        // "@tanks\\AddOns\\tanks.pbo".
        std::string folder = "addons";
    };
    // Packages of one add-on each, the zips served at /NAME.zip unless missing.
    void offer(const std::vector<Offer> &packages)
    {
        // The content is written to a block and parsed back, so each offer goes through the same
        // parser as data from a server.
        OfferedContent content;
        content.serverTexts = {"Club", "Coop", "admin@example.org", ""};
        // The binding takes the fields in Offer's declared order; reordering Offer's members
        // without changing this line would mix them up.
        for (const auto &[name, served, blockDelay, addonSize, etag, folder] : packages) {
            // With a size of 0 the add-on is the text "add-on NAME", otherwise that many 's'
            // bytes, e.g. 1 << 20 gives 1048576.
            const std::string addon = addonSize ? std::string(addonSize, 's') : "add-on " + name;
            const std::string zip = test::zipBytes({{name + ".pbo", addon, false}});
            if (served) {
                peers::HttpPeer::Route route;
                route.body = zip;
                route.blockDelay = blockDelay;
                route.etag = etag;
                route.ranges = !etag.empty();
                // A copy goes into routes so a test can change it and route it again; the peer
                // holds its own copy, made from the local route.
                http.route("/" + name + ".zip", route);
                routes[name] = route;
            }
            // The listed size is the zip's byte count, while the file entry carries the add-on's
            // own size and CRC.
            content.packages.push_back(
                {http.url("/" + name + ".zip"),
                 static_cast<std::uint32_t>(zip.size()),
                 name,
                 "",
                 7,
                 {{folder + "\\" + name + ".pbo", static_cast<std::uint32_t>(addon.size()), crcOf(addon)}}});
        }
        const auto block = writeOfferedBlock(content);
        // ASSERT_TRUE in this void helper returns only from offer on failure, and the test goes
        // on, so a broken block shows up as this failure first.
        ASSERT_TRUE(parseOfferedBlock(block, database.offered()));
        evaluateArrivedList(database.offered(), database);
    }
    // Assigning a new window destroys any earlier one first, so a test can call open again to see
    // what the last window left behind.
    ManagerWindow &open(ManagerTab view, ServerEntry *entry = nullptr, bool installExisting = true)
    {
        // The download place is the work folder, with garrison.dat in it, which tests check after
        // a download or uninstall.
        window = std::make_unique<ManagerWindow>(language(), database, entry, view, installExisting,
                                                 DownloadPlace{work.path(), work / "garrison.dat", false});
        window->show();
        return *window;
    }
    // Only top-level rows are read, as each index is taken without a parent; an empty list gives
    // an empty list of texts.
    QStringList column(int index) const
    {
        QStringList texts;
        auto *list = window->findChild<QTreeView *>("list");
        for (int row = 0; row < list->model()->rowCount(); ++row)
            texts << list->model()->index(row, index).data().toString();
        return texts;
    }
    QWidget *control(const char *name) const { return window->findChild<QWidget *>(name); }
    void click(const char *name) { QTest::mouseClick(control(name), Qt::LeftButton); }
    // Runs act on the next pop-up menu that opens, then closes it.
    void whenMenuOpens(const std::function<void(QMenu &)> &act)
    {
        // The timer is parented to the window, so it is destroyed with it; if no menu ever opens
        // it keeps polling until then.
        auto *poll = new QTimer(window.get());
        // act is captured by value, so the caller's lambda may go out of scope before the menu
        // opens.
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopping before act runs keeps a menu that act itself opens from being handled a
            // second time.
            poll->stop();
            act(*menu);
            // Closing the menu ends its event loop, so the click or signal that opened it can
            // return to the test.
            menu->close();
        });
        poll->start(10);
    }

    // Holds the download place, garrison.dat and garrison-windows.ini, the last of which carries a
    // window's size and column widths to the next one.
    test::TempFolder work;
    peers::HttpPeer http;
    std::map<std::string, peers::HttpPeer::Route> routes;
    std::unique_ptr<ManagerWindow> window;
};

TEST_F(ManagerWindowTest, ADownloadInstallsWhatItCanAndSaysWhyTheRestFailed)
{
    // "tanks" is served, "gone" is not, so one download gives one success and one failure in the
    // same box.
    offer({{"tanks"}, {"gone", false}});
    open(ManagerTab::Server);
    EXPECT_EQ(column(0), (QStringList{"tanks", "gone"}));
    EXPECT_EQ(column(2), (QStringList{"No file installed", "No file installed"}));
    EXPECT_TRUE(control("downloadButton")->isEnabled());

    QString problems;
    // The handler is set before the click, because the click does not return while the box is
    // open.
    test::whenModalOpens<QMessageBox>([&](QMessageBox &box) {
        problems = box.text();
        box.accept();
    });
    click("downloadButton");
    EXPECT_EQ(problems, "Installed: tanks\nNot installed: gone: the server answered 404");
    EXPECT_EQ(game.read("AddOns/tanks.pbo"), "add-on tanks");
    EXPECT_EQ(column(2), (QStringList{"Files installed", "No file installed"}));
    // The database is saved to garrison.dat by the download itself, without closing the window.
    EXPECT_TRUE(pathExists(work / "garrison.dat"));

    // Tab 1 lists packages; the downloaded package shows there under its name.
    window->findChild<QTabBar *>("tabs")->setCurrentIndex(1);
    EXPECT_TRUE(column(0).contains("tanks")) << column(0).join(",").toStdString();
}

TEST_F(ManagerWindowTest, CancelDuringADownloadLeavesNoPartialFile)
{
    // A zip of a megabyte in blocks a second apart: plenty of time to cancel.
    offer({{"slow", true, std::chrono::milliseconds(1000), 1 << 20}});
    open(ManagerTab::Server);
    // The progress dialog is the first modal; waiting for the name makes the cancel land while
    // "slow" is being fetched.
    test::whenModalOpens<QDialog>([&](QDialog &dialog) {
        auto *name = dialog.findChild<QLabel *>("downloadingName");
        ASSERT_TRUE(test::waitFor([&] { return name->text() == "slow"; }));
        QTest::mouseClick(dialog.findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    });
    QString problems;
    test::whenModalOpens<QMessageBox>([&](QMessageBox &box) {
        problems = box.text();
        box.accept();
    });
    click("downloadButton");
    // Only the start of the line is fixed; the reason after it is not.
    EXPECT_TRUE(problems.startsWith("Not installed: slow: ")) << problems.toStdString();
    EXPECT_FALSE(pathExists(game / "AddOns/slow.pbo"));
    // Without an etag no ranges are served and no slow.tmp is kept, unlike the next test, where
    // one is.
    EXPECT_FALSE(pathExists(work / "slow.tmp"));
    EXPECT_EQ(column(2), QStringList{"No file installed"});
}

// What a cancel leaves, the next Download takes up, and the window says so.
TEST_F(ManagerWindowTest, ACancelledDownloadGoesOnAtTheNextDownload)
{
    // The etag turns ranges on; 1 << 18 is 262144 bytes, sent with 200 ms between blocks.
    offer({{"slow", true, std::chrono::milliseconds(200), 1 << 18, "\"s1\""}});
    open(ManagerTab::Server);
    test::whenModalOpens<QDialog>([&](QDialog &dialog) {
        auto *bar = dialog.findChild<QProgressBar *>("fileBar");
        ASSERT_TRUE(test::waitFor([&] { return bar->value() >= 8; }));
        // What a screen reader calls the bars and the times.
        EXPECT_EQ(bar->accessibleName(), "Progress of the package in hand");
        EXPECT_EQ(dialog.findChild<QProgressBar *>("totalBar")->accessibleName(), "Progress of the whole download");
        EXPECT_EQ(dialog.findChild<QProgressBar *>("installBar")->accessibleName(),
                  "Progress of the package being installed");
        EXPECT_EQ(dialog.findChild<QLabel *>("leftText")->accessibleName(), "left");
        QTest::mouseClick(dialog.findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    });
    // The summary box after the cancel is accepted unread.
    test::whenModalOpens<QMessageBox>([&](QMessageBox &box) { box.accept(); });
    click("downloadButton");
    // The cancel keeps slow.tmp and the slow.tmp.resume beside it, and their size is the offset
    // the next download must ask for.
    ASSERT_TRUE(pathExists(work / "slow.tmp"));
    const auto held = std::filesystem::file_size(work / "slow.tmp");
    EXPECT_GE(held, 8u * 1024);
    EXPECT_TRUE(pathExists(work / "slow.tmp.resume"));

    // Editing the map alone would not change what the peer serves, so the edited route is handed
    // to it again, now with 20 ms blocks.
    routes["slow"].blockDelay = std::chrono::milliseconds(20);
    http.route("/slow.zip", routes["slow"]);
    QString notice;
    // The notice appears in the progress dialog while it runs, so it is read there, before the
    // window closes.
    test::whenModalOpens<QDialog>([&](QDialog &dialog) {
        auto *label = dialog.findChild<QLabel *>("noticeText");
        ASSERT_TRUE(test::waitFor([&] { return !label->text().isEmpty(); }));
        notice = label->text();
    });
    // The progress window closes; a box says what it did.
    QString summary;
    bool allWell = false;
    test::whenModalOpens<QMessageBox>([&](QMessageBox &box) {
        summary = box.text();
        allWell = box.icon() == QMessageBox::Information;
        box.accept();
    });
    click("downloadButton");
    EXPECT_EQ(summary, "Installed: slow");
    EXPECT_TRUE(allWell);
    // The notice states the bytes held and the zip's full size, e.g. "going on from 12288 of N
    // bytes" if 12288 were held.
    EXPECT_EQ(notice.toStdString(), "slow: going on from " + std::to_string(held) + " of " +
                                        std::to_string(routes["slow"].body.size()) + " bytes");
    EXPECT_EQ(game.read("AddOns/slow.pbo"), std::string(1 << 18, 's'));
    EXPECT_EQ(column(2), QStringList{"Files installed"});
    EXPECT_FALSE(pathExists(work / "slow.tmp"));
    // The last request asks from the held offset to the end, as "bytes=HELD-".
    EXPECT_EQ(http.requestLog().back().range, "bytes=" + std::to_string(held) + "-");
}

TEST_F(ManagerWindowTest, ButtonToolTipsFollowTheView)
{
    open(ManagerTab::Server);
    // A ToolTip help event at (2, 2) makes the button show its tip, which QToolTip::text then
    // returns.
    const auto tipOf = [&](const char *name) {
        QWidget *button = control(name);
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &hover);
        return QToolTip::text();
    };
    EXPECT_EQ(tipOf("actionButton1"), "Flag the selected packages for download and install");
    // A screen reader hears what the tip says, and which list it is in.
    EXPECT_EQ(control("actionButton1")->accessibleDescription(), tipOf("actionButton1"));
    // The Server view's list name is kept to compare with the list's name once the view changes.
    const QString serverList = control("list")->accessibleName();
    window->findChild<QTabBar *>("tabs")->setCurrentIndex(1);
    EXPECT_EQ(tipOf("actionButton1"), "Activate all files in the selected packages allowing them being loaded by OFP");
    EXPECT_EQ(control("actionButton1")->accessibleDescription(), tipOf("actionButton1"));
    EXPECT_EQ(control("list")->toolTip(), "") << "the list has none";
    EXPECT_FALSE(serverList.isEmpty());
    EXPECT_NE(control("list")->accessibleName(), serverList);
    EXPECT_NE(control("list")->accessibleName(), window->windowTitle());
    EXPECT_EQ(control("downloadButton")->accessibleName(), "Download & Install") << "whatever the blink shows";
}

TEST_F(ManagerWindowTest, AWidenedColumnStaysAndTheDetectedModsFollowADownload)
{
    Offer tanks{"tanks"};
    tanks.folder = "@tanks\\AddOns";
    offer({tanks});
    ServerEntry entry;
    entry.address = "192.0.2.1";
    open(ManagerTab::Server, &entry);
    auto *list = window->findChild<QTreeView *>("list");
    auto *detected = window->findChild<QLineEdit *>("autoModsEdit");
    EXPECT_EQ(detected->text(), "");

    // 333 pixels stands for a width the player chose; it is checked after a reload, a tab switch,
    // and a new window.
    list->header()->resizeSection(0, 333); // as the player drags it
    list->selectionModel()->select(list->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    click("actionButton1"); // an action that shows the list again
    EXPECT_EQ(list->columnWidth(0), 333);
    window->findChild<QTabBar *>("tabs")->setCurrentIndex(1);
    window->findChild<QTabBar *>("tabs")->setCurrentIndex(0);
    EXPECT_EQ(list->columnWidth(0), 333) << "each view keeps its own";

    // "@tanks" matches the offer's folder, so the file lands at @tanks/AddOns/tanks.pbo.
    window->findChild<QComboBox *>("installFolderBox")->setCurrentText("@tanks");
    test::whenModalOpens<QMessageBox>([](QMessageBox &box) { box.accept(); });
    click("downloadButton");
    EXPECT_EQ(game.read("@tanks/AddOns/tanks.pbo"), "add-on tanks");
    EXPECT_EQ(detected->text(), "@tanks") << "without closing the Manager";

    // The next Manager opens as this one was left.
    window->resize(780, 590);
    window->accept();
    open(ManagerTab::Server, &entry);
    EXPECT_EQ(window->findChild<QTreeView *>("list")->columnWidth(0), 333);
    EXPECT_EQ(window->size(), QSize(780, 590));
    // A size from a larger screen still fits this one.
    window->resize(5000, 4000);
    window->accept();
    open(ManagerTab::Server, &entry);
    const QSize room = window->screen()->availableSize();
    EXPECT_LE(window->width(), room.width());
    // The height may pass the screen's only when the window's minimum size hint is taller.
    EXPECT_LE(window->height(), std::max(room.height(), window->minimumSizeHint().height()));

    // A file of nonsense opens the Manager as a first time would.
    window->accept();
    window.reset();
    // A negative size, widths that are not numbers or are negative or zero, and stray bytes at the
    // end, all written before the window opens.
    work.write("garrison-windows.ini", "[manager]\nsize=@Size(-5 99999)\n[manager-view0]\nwidths=abc, -3, 0\n\x01\xff");
    open(ManagerTab::Server, &entry);
    // A width above 20 shows a default was used instead of a stored one.
    EXPECT_GT(window->findChild<QTreeView *>("list")->columnWidth(0), 20);
    EXPECT_LE(window->height(), std::max(room.height(), window->minimumSizeHint().height()));
    EXPECT_GT(window->width(), 0);
}

TEST_F(ManagerWindowTest, DeactivatingTheCoreFilesAsksFirst)
{
    makePackage("Mine", {"AddOns\\old.pbo"});
    open(ManagerTab::Packages);
    // The three bracketed rows are the built-in groups; "Mine" is row 3, holding the old add-on.
    ASSERT_EQ(column(0), (QStringList{"<Core files>", "<Unknown files>", "<Unknown addons>", "Mine"}));
    // Selects <Core files> and Mine together, so the question about the core files comes up.
    window->selectRows({0, 3});
    QString question;
    test::whenModalOpens<QMessageBox>([&](QMessageBox &box) {
        question = box.text();
        // Answering No still deactivates Mine: the old add-on goes inactive, while the game's exe
        // stays present.
        box.button(QMessageBox::No)->click();
    });
    click("actionButton2");
    EXPECT_EQ(question, "Deactivating <Core files> could harm your OFP installation. Are you sure?");
    EXPECT_EQ(node("AddOns\\old.pbo")->status, NodeStatus::Inactive);
    // The inactive file is still in the game folder, under its disk name.
    EXPECT_TRUE(pathExists(game / ("AddOns/" + std::string(node("AddOns\\old.pbo")->diskName()))));
    EXPECT_EQ(node("OperationFlashpoint.exe")->status, NodeStatus::Present);
    EXPECT_EQ(column(1)[3], "Inactive");
}

TEST_F(ManagerWindowTest, TheBindMenuOffersTwoHundredPackages)
{
    // 202 packages, two more than the menu shows.
    for (int i = 0; i < 202; ++i)
        makePackage("P" + std::to_string(i), {});
    open(ManagerTab::Advanced);
    window->selectRows({1});
    int offered = 0;
    std::vector<bool> enabled;
    whenMenuOpens([&](QMenu &menu) {
        // "<New package>", then the packages.
        offered = static_cast<int>(menu.actions().size()) - 1;
        for (int i = 1; i <= 4; ++i)
            enabled.push_back(menu.actions()[i]->isEnabled());
    });
    click("actionButton5");
    // Of 202 packages the menu offers 200.
    EXPECT_EQ(offered, 200);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, true}));
}

// One table serves the buttons and the pop-up menus: each view's menu, in
// order, with the one-row items greyed while two rows are chosen.
TEST_F(ManagerWindowTest, EachViewsPopUpMenuListsItsActionsInOrder)
{
    offer({{"tanks"}, {"maps"}});
    makePackage("Mine", {"AddOns\\old.pbo"});
    // The items each view's menu should list, and which are enabled while two rows are chosen.
    const struct {
        ManagerTab view;
        QStringList texts;
        std::vector<bool> enabled;
    } views[] = {
        {ManagerTab::Server,
         {"Flag for download", "De-flag from download", "Show files", "Manual download"},
         {true, true, false, true}},
        {ManagerTab::Packages,
         {"Activate", "Deactivate", "Edit", "Show files", "Dissolve", "Uninstall"},
         {true, true, false, false, true, true}},
        {ManagerTab::Advanced,
         {"Activate", "Deactivate", "Select all children", "Open folder", "Bind to", "Unbind"},
         {true, true, false, false, true, true}},
    };
    for (const auto &view : views) {
        // open replaces the last view's window on each pass.
        open(view.view);
        window->selectRows({0, 1});
        QStringList texts;
        std::vector<bool> enabled;
        whenMenuOpens([&](QMenu &menu) {
            for (QAction *action : menu.actions()) {
                texts << action->text();
                enabled.push_back(action->isEnabled());
            }
        });
        auto *list = window->findChild<QTreeView *>("list");
        // The signal is emitted directly, as a right-click would; whenMenuOpens closes the menu so
        // the emit returns.
        emit list->customContextMenuRequested(QPoint(5, 5));
        EXPECT_EQ(texts, view.texts) << static_cast<int>(view.view);
        EXPECT_EQ(enabled, view.enabled) << static_cast<int>(view.view);
    }
    // An item does what its button does.
    open(ManagerTab::Server);
    // Both flags are cleared so the sum afterwards counts only what the menu item did.
    database.offered().packages[0].flagged = false;
    database.offered().packages[1].flagged = false;
    window->selectRows({0});
    whenMenuOpens([](QMenu &menu) { menu.actions()[0]->trigger(); });
    emit window->findChild<QTreeView *>("list")->customContextMenuRequested(QPoint(5, 5));
    // The bools add as 0 or 1, so 1 means the item flagged exactly one package.
    EXPECT_EQ(database.offered().packages[0].flagged + database.offered().packages[1].flagged, 1);
}

// Download, then uninstall (Yes, Yes): the server tab says the file is gone,
// and garrison.dat says so before the window closes.
TEST_F(ManagerWindowTest, AnUninstallShowsOnTheServerTabAndIsSavedAtOnce)
{
    offer({{"tanks"}});
    open(ManagerTab::Server);
    test::whenModalOpens<QMessageBox>([](QMessageBox &box) { box.accept(); });
    click("downloadButton");
    ASSERT_EQ(column(2), QStringList{"Files installed"});

    window->findChild<QTabBar *>("tabs")->setCurrentIndex(1);
    window->selectRows({static_cast<std::size_t>(column(0).indexOf("tanks"))});
    // The second handler is set inside the first, so it waits for the box that opens only after
    // the first Yes.
    test::whenModalOpens<QMessageBox>([](QMessageBox &first) {
        test::whenModalOpens<QMessageBox>([](QMessageBox &second) { second.button(QMessageBox::Yes)->click(); });
        first.button(QMessageBox::Yes)->click();
    });
    // In the Packages view, button 6 is Uninstall.
    click("actionButton6");
    EXPECT_FALSE(column(0).contains("tanks"));
    EXPECT_FALSE(pathExists(game / "AddOns/tanks.pbo"));

    window->findChild<QTabBar *>("tabs")->setCurrentIndex(0);
    EXPECT_EQ(column(2), QStringList{"No file installed"});
    // A fresh database is loaded from the file while the window is still open, to show the
    // uninstall was saved at once.
    AddonDatabase saved(language());
    saved.setGameFolder(game.path());
    ASSERT_TRUE(DatabaseFile::load(saved, work / "garrison.dat"));
    for (const auto &package : saved.packages())
        EXPECT_NE(package.name, "tanks");
}

// Bound to the package it is in already: the package still lists it once.
TEST_F(ManagerWindowTest, BindingToTheSamePackageChangesNothing)
{
    makePackage("Mine", {"AddOns\\old.pbo"});
    open(ManagerTab::Advanced);
    auto *selector = window->findChild<QComboBox *>("packageSelector");
    selector->setCurrentIndex(4);
    emit selector->activated(4);
    ASSERT_EQ(column(0), QStringList{"old.pbo"});
    window->selectRows({0});
    whenMenuOpens([](QMenu &menu) {
        for (QAction *action : menu.actions()) {
            if (action->text() == "Mine")
                action->trigger();
        }
    });
    click("actionButton5");
    EXPECT_EQ(column(0), QStringList{"old.pbo"});
    EXPECT_EQ(node("AddOns\\old.pbo")->packageCount, 1);
    EXPECT_EQ(window->selectedRows(), std::vector<std::size_t>{0}) << "the selection stays";
}

// "Install existing files" off, as garrison.sav has it: the download takes
// the copy the game folder holds elsewhere into the package, writes nothing.
TEST_F(ManagerWindowTest, InstallExistingFilesIsThePlayersAndTheDownloadFollowsIt)
{
    // The same content at another path matches the offered size and CRC, which the Server view
    // reports as "Installed path differ".
    file("@mod/AddOns/tanks.pbo", "add-on tanks");
    scan();
    database.derive();
    offer({{"tanks"}});
    open(ManagerTab::Server, nullptr, false);
    auto *box = window->findChild<QCheckBox *>("installExistingBox");
    ASSERT_FALSE(box->isChecked());
    EXPECT_EQ(column(2), QStringList{"Installed path differ"});
    auto *list = window->findChild<QTreeView *>("list");
    window->selectRows({0});
    // The double-click flags the package for download.
    emit list->doubleClicked(list->model()->index(0, 0)); // flagged by hand
    test::whenModalOpens<QMessageBox>([](QMessageBox &message) { message.accept(); });
    click("downloadButton");
    EXPECT_FALSE(pathExists(game / "AddOns/tanks.pbo")) << "not written again";
    // A negative index means no package of that name.
    const int tanks = database.packageIndex("tanks");
    ASSERT_GE(tanks, 0);
    const auto &files = database.packages()[static_cast<std::size_t>(tanks)].files;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->name(), "tanks.pbo");
    EXPECT_EQ(files[0]->parent->name(), "AddOns\\");
    EXPECT_EQ(files[0]->parent->parent->name(), "@mod\\");

    // The click turns the box on; the value is read at once, and again after the window is
    // rejected.
    box->click();
    EXPECT_TRUE(window->installExisting()) << "the player's at once, for the caller to keep";
    window->reject();
    EXPECT_TRUE(window->installExisting());
}

// German is the longest: every label, button and column title of the three
// views shows whole in every shipped language (the suite runs again at 150 %).
TEST_F(ManagerWindowTest, EveryShippedLanguageFitsTheManager)
{
    // Two offers, so the Server view has rows whose texts can clip.
    offer({{"Tanks"}, {"Maps"}});
    for (const ShippedLanguage &shipped : shippedLanguages()) {
        selectLanguage(shipped.code);
        // The table is loaded again after each selectLanguage call, from a path that does not
        // exist.
        const LanguageTable table = loadLanguageTable("/nonexistent/garrisonlanguage.ini");
        ManagerWindow manager(table, database, nullptr, ManagerTab::Server, true,
                              DownloadPlace{work.path(), work / "garrison.dat", false});
        manager.show();
        auto &tabs = *manager.findChild<QTabBar *>("tabs");
        QStringList clipped;
        // Every tab is shown in turn, and the texts clipped in each are gathered.
        for (int view = 0; view < tabs.count(); ++view) {
            tabs.setCurrentIndex(view);
            clipped << test::clippedTexts(manager);
        }
        // An empty join means nothing was clipped; the language's code is printed on failure.
        EXPECT_EQ(clipped.join(" | ").toStdString(), "") << shipped.code;
    }
    // English is selected again so later tests read English texts.
    selectLanguage("en");
}

} // namespace
