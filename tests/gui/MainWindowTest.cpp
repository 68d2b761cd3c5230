// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/MainWindow.h"

#include "aaserver/OfferedBlockWriter.h"
#include "autoaddon/AutoAddonPeer.h"
#include "central/CentralPeer.h"
#include "common/GameCodePage.h"
#include "gameserver/GameServerPeer.h"
#include "gui/BrowserDialog.h"
#include "gui/ConfigurationDialog.h"
#include "gui/GuiTestSupport.h"
#include "gui/ManagerWindow.h"
#include "gui/MissingFilesDialog.h"
#include "gui/NewsPicture.h"
#include "lang/LanguageLoader.h"
#include "lang/ShippedLanguages.h"
#include "peers/HttpPeer.h"
#include "platform/HostLookup.h"
#include "servers/SettingsFile.h"
#include "support/Loopback.h"
#include "support/MasterPeerProcess.h"
#include "support/SigningKey.h"
#include "support/SilentServer.h"
#include "support/TempFolder.h"
#include "support/ZipWriter.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace garrison;
using namespace garrison::gui;
using test::waitFor;
using test::whenModalOpens;

namespace {

// The members are destroyed in reverse order, so window goes before language and sound, which the
// window is built with. temp outlives everything that writes into it.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        // An empty file with the game's executable name is enough to make this folder a valid game
        // folder.
        temp.write("game/FLASHPOINTRESISTANCE.EXE", "");
        // The game "starts" through a runner that does nothing.
        temp.write("garrison-linux.conf", "runner = true\n");
        settings.options.gameFolder = temp / "game/";
        // With Auto-Addon off, no first-run message or file scan appears in tests that do not ask
        // for one.
        settings.options.autoAddonEnabled = false;
    }

    MainWindow &open(const std::string &languageFile = "/nonexistent/garrisonlanguage.ini",
                     const std::function<void(MainWindow &)> &beforeStart = {})
    {
        // Settings are saved before the window is built because start-up reads garrison.sav from
        // start.folder. An empty result from save means it succeeded.
        EXPECT_FALSE(SettingsFile::save(settings, temp / "garrison.sav"));
        language = std::make_unique<LanguageTable>(loadLanguageTable(languageFile));
        MainStart start;
        start.folder = temp.path();
        // Both places point at folders that do not exist, so no Wine prefix or Steam library of
        // the machine takes part.
        start.places = {temp / "noprefix", temp / "nohome"};
        start.pollInterval = 100;
        start.programFolder = temp / "program/";
        // The window trusts the fixture's key, so an archive that the test signs with signingKey
        // passes the upgrade's signature check.
        start.upgradeKey = signingKey.publicKey();
        window = std::make_unique<MainWindow>(*language, sound, start);
        // beforeStart runs between construction and initialise(), so a hook can be in place before
        // start-up work begins.
        if (beforeStart)
            beforeStart(*window);
        window->show();
        window->initialise();
        return *window;
    }
    // The text a value field or edit shows.
    QString shown(const char *name) const
    {
        auto *control = window->findChild<QWidget *>(name);
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            return edit->text();
        return qobject_cast<QLabel *>(control)->text();
    }
    template <typename Widget>
    Widget &control(const char *name) const
    {
        auto *widget = window->findChild<Widget *>(name);
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }

    // A central server on loopback with this news, and Garrison told to ask it.
    std::unique_ptr<peers::CentralPeer> serveNews(peers::CentralConfig news)
    {
        // A fresh loopback address for each server keeps the tests from sharing ports.
        news.address = test::uniqueLoopbackAddress();
        auto central = std::make_unique<peers::CentralPeer>(news);
        if (!central->start())
            return nullptr;
        // Rewrites the whole configuration, keeping the no-op runner, and adds central_host for
        // the news server.
        temp.write("garrison-linux.conf", "runner = true\ncentral_host = " + dottedAddress(news.address) + "\n");
        return central;
    }

    test::TempFolder temp;
    // A server a test selects that never answers: polled on loopback only.
    test::SilentServer silent;
    Settings settings;
    test::RecordingSound sound;
    std::unique_ptr<LanguageTable> language;
    std::unique_ptr<MainWindow> window;
    test::SigningKey signingKey;
};

ServerEntry networkEntry(const std::string &address, const std::string &name)
{
    ServerEntry entry;
    entry.address = address;
    entry.name = name;
    return entry;
}

// Two players on the server. equalModRequired decides whether Play must first ask the equal-mod
// question.
std::unique_ptr<peers::GameServerPeer> startServer(std::uint32_t address, int equalModRequired)
{
    peers::GameServerConfig config;
    config.address = address;
    config.players = {{"Alice", "5", "1", 0, -1}, {"Bob", "2", "3", 0, -1}};
    config.equalModRequired = equalModRequired;
    auto server = std::make_unique<peers::GameServerPeer>(config);
    EXPECT_TRUE(server->start());
    return server;
}

TEST_F(MainWindowTest, TheSelectedServerShowsWithItsPlayersAndMods)
{
    const auto address = test::uniqueLoopbackAddress();
    const auto server = startServer(address, 0);
    settings.servers = {networkEntry(dottedAddress(address) + ":2302", "Club")};
    settings.selectedIndex = 0;
    open();
    // The poll interval is 100 ms, so the window fills only after the server has answered.
    ASSERT_TRUE(waitFor([&] { return control<QTreeWidget>("playerList").topLevelItemCount() == 2; }));
    EXPECT_EQ(shown("descriptionEdit"), "Garrison loopback server");
    EXPECT_EQ(shown("missionEdit"), "CTF Eden");
    EXPECT_EQ(shown("mapValue"), "eden");
    EXPECT_EQ(shown("statusValue"), "Playing");
    // The 32 comes from the server's info answer, not from the player list.
    EXPECT_EQ(shown("loggedOnValue"), "2/32"); // the info answer's maximum
    const QTreeWidgetItem *alice = control<QTreeWidget>("playerList").topLevelItem(0);
    EXPECT_EQ(alice->text(0), "Alice");
    EXPECT_EQ(alice->text(1), "5");
    EXPECT_EQ(alice->text(2), "1");
    // A screen reader reads each value with its label.
    EXPECT_EQ(window->findChild<QWidget *>("missionEdit")->accessibleName(), "Current mission");
    EXPECT_EQ(window->findChild<QWidget *>("mapValue")->accessibleName(), "Map");
    EXPECT_EQ(window->findChild<QWidget *>("statusValue")->accessibleName(), "Status");

    // The server's mods open under their button, from the keyboard too, at
    // full contrast and readable; signs for a caption name nothing.
    auto &button = control<QPushButton>("serverModsButton");
    EXPECT_EQ(button.text(), "...");
    EXPECT_EQ(button.accessibleName(), "View mod folders loaded by server");
    EXPECT_EQ(control<QPushButton>("managerButton").accessibleName(), "Manager") << "not the blinking caption";
    EXPECT_EQ(control<QPushButton>("managerButton").accessibleDescription(), "Open Auto-Addon manager");

    QString name;
    QStringList entries;
    bool allEnabled = true;
    QPoint at;
    // The mods menu is a popup, so it is polled for and closed from the timer; the key click below
    // returns only after that.
    auto *poll = new QTimer(window.get());
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll->stop();
        name = menu->accessibleName();
        for (QAction *action : menu->actions()) {
            entries << action->text();
            allEnabled = allEnabled && action->isEnabled();
        }
        at = menu->pos();
        menu->close();
    });
    poll->start(10);
    button.setFocus();
    // Space on the focused button opens the menu, so it is reachable without a mouse.
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(name, "View mod folders loaded by server");
    EXPECT_EQ(entries, QStringList{"RES"});
    EXPECT_TRUE(allEnabled) << "grey entries are hard to read and cannot be reached";
    // The menu opens right under the button's bottom-left corner.
    EXPECT_EQ(at, button.mapToGlobal(QPoint(0, button.height())));
}

// The longest game state fits its field whole, at the window's first size.
TEST_F(MainWindowTest, TheLongestStateIsNotCut)
{
    const auto address = test::uniqueLoopbackAddress();
    peers::GameServerConfig config;
    config.address = address;
    config.states = {{0, 4}};
    peers::GameServerPeer server(config);
    ASSERT_TRUE(server.start());
    settings.servers = {networkEntry(dottedAddress(address) + ":2302", "Club")};
    settings.selectedIndex = 0;
    open();
    ASSERT_TRUE(waitFor([&] { return shown("statusValue") == "Editing mission"; }));
    auto &status = control<QLineEdit>("statusValue");
    QStyleOptionFrame frame;
    frame.initFrom(&status);
    // The content rectangle leaves out the frame and its margins. The text must fit inside it with
    // 4 pixels to spare.
    const QRect room = status.style()->subElementRect(QStyle::SE_LineEditContents, &frame, &status);
    EXPECT_GE(room.width(), status.fontMetrics().horizontalAdvance(status.text()) + 4)
        << room.width() << " pixels for " << status.text().toStdString();
}

// A list the command line wrote in the chosen code page reads the same in the window.
TEST_F(MainWindowTest, TheServerListInTheChosenCodePage)
{
    temp.write("garrison-linux.conf", "runner = true\ncode_page = Windows-1251\n");
    // The server name is given as raw bytes in the configured code page; the combo box must show
    // them decoded.
    settings.servers = {networkEntry(silent.text(), "\xd1\xe5\xf0\xe2\xe5\xf0 \xc8\xe2\xe0\xed")};
    open();
    EXPECT_EQ(window->findChild<QComboBox *>("serverList")->itemText(0), QString::fromUtf8("Сервер Иван"));
    window.reset();
    // The code page is process-wide, so the default is restored after the window is gone, keeping
    // later tests unaffected.
    selectGameCodePage("Windows-1252");
}

TEST_F(MainWindowTest, LocalEntriesAndBadAddressesPollNothing)
{
    ServerEntry local = networkEntry("", "Single player");
    local.local = true;
    // Port 70000 is out of range, so the entry is refused before any poll.
    settings.servers = {local, networkEntry("192.0.2.1:70000", "Broken")};
    settings.selectedIndex = 0;
    open();
    EXPECT_EQ(shown("descriptionEdit"), "Local server");
    EXPECT_EQ(shown("addressValue"), "<local/single player>");
    // A local entry starts no monitoring.
    EXPECT_FALSE(window->controller().monitoring());
    control<QComboBox>("serverList").setCurrentIndex(1);
    // The reason a bad address is refused is shown where the server's description would go.
    EXPECT_EQ(shown("descriptionEdit"), "Bad address error: the port must be a number from 1 to 65535, not 70000");
    EXPECT_EQ(shown("addressValue"), "192.0.2.1:70000");
    EXPECT_FALSE(window->controller().monitoring());
}

// Escape does not end Garrison and Enter in the server list plays nothing;
// a focused button still takes Enter.
TEST_F(MainWindowTest, EscapeAndEnterNeitherCloseNorPlay)
{
    ServerEntry local = networkEntry("", "Single player");
    local.local = true;
    settings.servers = {local};
    settings.selectedIndex = 0;
    open();
    QWidget *list = window->findChild<QWidget *>("serverList");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(list, Qt::Key_Return);
    // Return and keypad Enter are both tried, since a dialog treats either as pressing its default
    // button.
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());

    bool asked = false;
    // The add dialog is rejected straight away; only its opening is counted.
    whenModalOpens<QDialog>([&](QDialog &dialog) {
        asked = true;
        dialog.reject();
    });
    auto &add = control<QPushButton>("addButton");
    add.setFocus();
    QTest::keyClick(&add, Qt::Key_Return);
    EXPECT_TRUE(asked) << "Enter on a focused button presses it";
    EXPECT_TRUE(window->isVisible());

    // The main actions have keys of their own, each a different one.
    QStringList keys;
    for (const auto *button : window->findChildren<QAbstractButton *>()) {
        // The mnemonic is the letter after the first '&' of each button's text.
        const auto at = button->text().indexOf(QLatin1Char('&'));
        if (at >= 0)
            keys << button->text().mid(at + 1, 1).toLower();
    }
    keys.sort();
    // The ten letters, sorted, must all differ and make exactly this string; a new or changed
    // mnemonic shows up here.
    EXPECT_EQ(keys.join(""), "abcdenprtw") << "add, about, close, delete, edit, config, play, alarm, notify, show";
    asked = false;
    whenModalOpens<QDialog>([&](QDialog &dialog) {
        asked = true;
        dialog.reject();
    });
    // Alt shortcuts reach only the active window, so it is activated before the key.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->setFocus();
    // Alt+A is pressed while the list has focus, to show the shortcut is not bound to the buttons'
    // focus.
    QTest::keyClick(list, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return asked; })) << "Alt+A adds a server from the server box";
}

TEST_F(MainWindowTest, AddEditAndDelThroughTheSetupDialog)
{
    open();
    // A first start: nothing to play, edit or delete until a server is there.
    const auto actionsEnabled = [&] {
        return QList<bool>{control<QPushButton>("playButton").isEnabled(),
                           control<QPushButton>("editButton").isEnabled(),
                           control<QPushButton>("delButton").isEnabled()};
    };
    EXPECT_EQ(actionsEnabled(), (QList<bool>{false, false, false}));
    auto *help = window->findChild<QLabel *>("noServerHelp");
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->text().startsWith("No server yet. Know a server's address? Add it with Add."));
    whenModalOpens([&](QWidget &dialog) {
        // The spaces around the address are trimmed before the entry is stored.
        dialog.findChild<QLineEdit *>("addressEdit")->setText(QString::fromStdString(" " + silent.text() + " "));
        QTest::mouseClick(dialog.findChild<QPushButton *>("okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(&control<QPushButton>("addButton"), Qt::LeftButton);
    auto &servers = control<QComboBox>("serverList");
    ASSERT_EQ(servers.count(), 1);
    // With no description typed, the new entry is named after its address.
    EXPECT_EQ(servers.itemText(0).toStdString(), silent.text()); // named after its address
    EXPECT_EQ(shown("addressValue").toStdString(), silent.text());
    EXPECT_EQ(actionsEnabled(), (QList<bool>{true, true, true}));
    EXPECT_FALSE(help->isVisible());

    whenModalOpens([](QWidget &dialog) {
        auto *description = dialog.findChild<QLineEdit *>("descEdit");
        // Unlike a new entry, an edited network entry has its description field enabled.
        EXPECT_TRUE(description->isEnabled()) << "an edited entry's name can be typed";
        description->setText("My club");
        dialog.findChild<QLineEdit *>("passwordEdit")->setText("secret");
        QTest::mouseClick(dialog.findChild<QPushButton *>("okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(&control<QPushButton>("editButton"), Qt::LeftButton);
    EXPECT_EQ(servers.itemText(0), "My club");
    EXPECT_EQ(shown("passwordValue"), "secret");
    // Masked on the screen until the player asks; a screen reader names the button.
    auto &password = control<QLineEdit>("passwordValue");
    auto *show = window->findChild<QToolButton *>("showPasswordButton");
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
    EXPECT_TRUE(show->isVisible());
    EXPECT_EQ(show->accessibleDescription(), "Show the password in clear text");
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_EQ(password.echoMode(), QLineEdit::Normal);
    QTest::mouseClick(show, Qt::LeftButton);
    // The show button toggles the echo mode both ways.
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);

    whenModalOpens([](QWidget &dialog) {
        dialog.findChild<QLineEdit *>("descEdit")->setText("Never kept");
        QTest::mouseClick(dialog.findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    });
    QTest::mouseClick(&control<QPushButton>("editButton"), Qt::LeftButton);
    // Cancel keeps the entry as it was, even though the description was changed in the dialog.
    EXPECT_EQ(servers.itemText(0), "My club");

    // Delete asks nothing: the last entry goes at once, and every field and action returns to the
    // first-start state.
    QTest::mouseClick(&control<QPushButton>("delButton"), Qt::LeftButton);
    EXPECT_EQ(servers.count(), 0);
    EXPECT_EQ(actionsEnabled(), (QList<bool>{false, false, false}));
    EXPECT_EQ(shown("addressValue"), "");
    EXPECT_EQ(shown("passwordValue"), "");
    EXPECT_EQ(shown("descriptionEdit"), "");
    // With nothing shown, the password field goes back to normal echo and its show button hides.
    EXPECT_EQ(password.echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(show->isVisible()) << "nothing to show";
}

TEST_F(MainWindowTest, TheAlarmBoxPreviewsTheAlarm)
{
    open();
    auto &alarm = control<QCheckBox>("alarmBox");
    // The click goes 6 pixels in, over the box itself, since a check box reacts only to clicks on
    // its box or text.
    const QPoint box(6, alarm.height() / 2); // a check box takes clicks on its box and text alone
    QTest::mouseClick(&alarm, Qt::LeftButton, {}, box);
    EXPECT_TRUE(alarm.isChecked());
    QTest::mouseClick(&alarm, Qt::LeftButton, {}, box);
    // Two clicks, one sound: only the click that checks the box previews the alarm.
    EXPECT_EQ(sound.played, std::vector<int>{161});
}

TEST_F(MainWindowTest, TheEqualModQuestionDecidesThePlay)
{
    const auto address = test::uniqueLoopbackAddress();
    const auto server = startServer(address, 1);
    ServerEntry entry = networkEntry(dottedAddress(address) + ":2302", "Club");
    // An entry with manual mods playing on a server that requires equal mods is what makes Play
    // ask.
    entry.manualMods = "finmod";
    settings.servers = {entry};
    settings.selectedIndex = 0;
    open();
    ASSERT_TRUE(waitFor([&] { return shown("statusValue") == "Playing"; }));

    // Schedules the click on the next modal window, presses Play, and reports whether that window
    // was the equal-mod dialog.
    const auto answer = [&](const char *button) {
        bool asked = false;
        whenModalOpens([&](QWidget &dialog) {
            asked = dialog.objectName() == "EqualModDialog";
            QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
        });
        QTest::mouseClick(&control<QPushButton>("playButton"), Qt::LeftButton);
        return asked;
    };
    EXPECT_TRUE(answer("cancelButton"));
    EXPECT_FALSE(window->isMinimized()) << "cancel starts nothing";
    // Cancel leaves the saved entry's mods alone.
    EXPECT_EQ(SettingsFile::read(temp / "garrison.sav").settings.servers.at(0).manualMods, "finmod");

    EXPECT_TRUE(answer("forceButton"));
    EXPECT_TRUE(waitFor([&] { return window->isMinimized(); })) << "force connect starts the game";
    // Force starts the game with the entry unchanged.
    EXPECT_EQ(SettingsFile::read(temp / "garrison.sav").settings.servers.at(0).manualMods, "finmod");

    // Force minimised the window, so it is restored before the next question.
    window->showNormal();
    EXPECT_TRUE(answer("acceptButton"));
    const ServerEntry saved = SettingsFile::read(temp / "garrison.sav").settings.servers.at(0);
    EXPECT_TRUE(saved.loadServerMods);
    EXPECT_FALSE(saved.automaticModSelection);
    // Accept rewrites the saved entry to load the server's mods in place of its own manual list.
    EXPECT_EQ(saved.manualMods, "");
}

TEST_F(MainWindowTest, ALanguageFileChangesTextsAndToolTips)
{
    // The file gives only four keys; every other text must fall back to English.
    temp.write("garrisonlanguage.ini", "DSTR_MAIN_ADD \"Hinzuf\xC3\xBCgen\"\n"
                                       "DSTR_MAIN_ADD_TT \"Einen Server von Hand eintragen\"\n"
                                       "DSTR_MAIN_PLAYERS \"Spieler\"\n"
                                       "DSTR_LINUX_CONFIG_TAB \"Unter Linux\"\n");
    open(temp / "garrisonlanguage.ini");
    EXPECT_EQ(control<QPushButton>("addButton").text(), QString::fromUtf8("Hinzuf\xC3\xBCgen"));
    EXPECT_EQ(control<QPushButton>("addButton").toolTip(), "Einen Server von Hand eintragen");
    // What the file leaves out stays English.
    EXPECT_EQ(control<QPushButton>("configButton").toolTip(), "Garrison and Auto-Addon configuration");
    EXPECT_EQ(window->findChild<QGroupBox *>("playersGroup")->title(), "Spieler");
    // The player list's accessible name follows the translated group title.
    EXPECT_EQ(window->findChild<QWidget *>("playerList")->accessibleName(), "Spieler")
        << "what a screen reader says, too";
    // The Linux edition's own texts come from the same table.
    QString linuxTab;
    whenModalOpens<ConfigurationDialog>([&](ConfigurationDialog &dialog) {
        // Tab 1 of the Configuration dialog's pages is the Linux tab.
        linuxTab = dialog.findChild<QTabWidget *>("pages")->tabText(1);
        dialog.reject();
    });
    QTest::mouseClick(&control<QPushButton>("configButton"), Qt::LeftButton);
    EXPECT_EQ(linuxTab, "Unter Linux");
    EXPECT_TRUE(window->findChild<QWidget *>("addressValue")->toolTip().isEmpty()) << "a value field has no tool tip";
}

// German is the longest: every text of the main window and of Config shows
// whole in every shipped language (the suite runs again at 150 %).
TEST_F(MainWindowTest, EveryShippedLanguageFitsTheMainWindowAndConfig)
{
    for (const ShippedLanguage &shipped : shippedLanguages()) {
        selectLanguage(shipped.code);
        open();
        EXPECT_EQ(test::clippedTexts(*window).join(" | ").toStdString(), "") << shipped.code << ": the main window";
        // Each Alt key does one thing; Alt+M is the Manager's, whatever the language.
        std::map<QChar, QString> keys{{QLatin1Char('m'), QStringLiteral("Manager")}};
        for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            const QString text = button->text();
            // The regular expression skips "&&", which shows a literal ampersand and is not a
            // mnemonic.
            const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
            if (at < 0 || !button->isVisibleTo(window.get()))
                continue;
            // emplace fails when the letter is already taken and then points at the button that
            // holds it.
            const auto [kept, added] = keys.emplace(text.at(at + 1).toLower(), text);
            EXPECT_TRUE(added) << shipped.code << ": \"" << text.toStdString() << "\" and \""
                               << kept->second.toStdString() << "\" share a key";
        }
        QStringList config;
        whenModalOpens<ConfigurationDialog>([&](ConfigurationDialog &dialog) {
            auto &pages = *dialog.findChild<QTabWidget *>("pages");
            for (int page = 0; page < pages.count(); ++page) {
                // clippedTexts skips hidden widgets, so each page is made current before it is
                // measured.
                pages.setCurrentIndex(page);
                config << test::clippedTexts(dialog);
            }
            dialog.reject();
        });
        QTest::mouseClick(&control<QPushButton>("configButton"), Qt::LeftButton);
        EXPECT_EQ(config.join(" | ").toStdString(), "") << shipped.code << ": Config";
        // The window is closed and destroyed before the next language opens a new one.
        window->accept();
        window.reset();
    }
    // The language is a process-wide choice, so English is restored for the tests that follow.
    selectLanguage("en");
}

TEST_F(MainWindowTest, ALongFirstScanShowsItsProgressAndSkipEndsIt)
{
    // Auto-Addon on and no garrison.dat yet: start-up shows the first-run message and then scans
    // AddOns.
    settings.options.autoAddonEnabled = true;
    temp.write("game/AddOns/a.pbo", "a");
    temp.write("game/AddOns/m/in.pbo", "in");
    QString firstRunText;
    whenModalOpens([&](QWidget &box) {
        auto *message = qobject_cast<QMessageBox *>(&box);
        ASSERT_NE(message, nullptr);
        firstRunText = message->text();
        message->accept();
    });
    // The scan waits before AddOns/m until Skip was pressed.
    std::promise<void> skipped;
    auto released = skipped.get_future().share();
    open("/nonexistent/garrisonlanguage.ini", [&](MainWindow &opened) {
        // The hook runs on the scan's side. On reaching AddOns/m it blocks, for up to 60 seconds,
        // until Skip was pressed, so the progress dialog is sure to be up for the test.
        opened.controller().database().observeProgress([released](const std::string &text) {
            if (text.ends_with("AddOns/m"))
                released.wait_for(std::chrono::seconds(60));
        });
    });
    EXPECT_TRUE(firstRunText.startsWith("This is the first time you run Garrison"));

    QWidget *progress = nullptr;
    ASSERT_TRUE(waitFor([&] {
        progress = window->findChild<QDialog *>("ScanProgressDialog");
        return progress && progress->isVisible();
    }));
    ASSERT_TRUE(waitFor([&] { return progress->findChild<QLabel *>("progressText")->text().contains("AddOns"); }));
    EXPECT_EQ(progress->windowTitle(), "Auto-Addon file scanner, please wait");
    // Skip is clicked first and then the scan is released, so the abort is already requested when
    // the scan resumes.
    QTest::mouseClick(progress->findChild<QPushButton *>("skipButton"), Qt::LeftButton);
    skipped.set_value();
    ASSERT_TRUE(waitFor([&] { return !window->findChild<QDialog *>("ScanProgressDialog"); }));
    ASSERT_TRUE(waitFor([&] { return window->controller().database().aborted(); }));
    // A skipped first scan leaves the database not ready.
    EXPECT_FALSE(window->controller().databaseReady());
}

TEST_F(MainWindowTest, ConfigurationOkSavesBothFilesAndAsksForARestart)
{
    // A comment, an unknown key and master_key stand in the file before the dialog writes it.
    temp.write("garrison-linux.conf", "# chosen by hand\nrunner = true\nlater_key = 1\nmaster_key = Zm4x2P\n");
    temp.write("game2/FLASHPOINTRESISTANCE.EXE", "");
    open();
    test::whenModalOpens<ConfigurationDialog>([&](ConfigurationDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>("runnerEdit")->text(), "true");
        // The reset box is disabled because no database has been scanned.
        EXPECT_FALSE(dialog.findChild<QCheckBox *>("resetBox")->isEnabled()) << "no scanned database to reset";
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("disableAutoAddonBox")->isChecked());
        dialog.findChild<QLineEdit *>("pathEdit")->setText(QString::fromStdString(temp / "game2"));
        dialog.findChild<QCheckBox *>("noMapBox")->click();
        dialog.findChild<QLineEdit *>("runnerEdit")->setText("proton run");
        auto *codePages = dialog.findChild<QComboBox *>("codePageBox");
        EXPECT_EQ(codePages->currentText(), "Windows-1252 (Western European)");
        codePages->setCurrentIndex(codePages->findText("Windows-1251 (Cyrillic)"));
        // The spaces around the host are trimmed when the file is written.
        dialog.findChild<QLineEdit *>("centralEdit")->setText(" news.example:48200 ");
        dialog.findChild<QLineEdit *>("mastersEdit")->setText("m1.example, m2.example:28910");
        QTest::mouseClick(dialog.findChild<QPushButton *>("okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(&control<QPushButton>("configButton"), Qt::LeftButton);
    // OK changes settings that need a restart, so the window closes and asks for one.
    EXPECT_TRUE(window->restartRequested());
    EXPECT_FALSE(window->isVisible());
    const Settings saved = SettingsFile::read(temp / "garrison.sav").settings;
    EXPECT_EQ(saved.options.gameFolder, temp / "game2/");
    EXPECT_TRUE(saved.options.alwaysNoMap);
    EXPECT_FALSE(saved.options.autoAddonEnabled);
    // The master key has no field in the dialog: it is kept as it was.
    EXPECT_EQ(temp.read("garrison-linux.conf"),
              "# chosen by hand\nrunner = proton run\nlater_key = 1\n"
              "master_key = Zm4x2P\ncentral_host = news.example:48200\n"
              "code_page = Windows-1251\nmaster_hosts = m1.example, m2.example:28910\n"
              "wine_prefix = \n");
}

TEST_F(MainWindowTest, MissingPackagesAskBeforeThePlay)
{
    const auto address = test::uniqueLoopbackAddress();
    const auto server = startServer(address, 0);
    OfferedContent offer;
    offer.serverTexts = {"Club", "", "", ""};
    // Of the three offered packages, the missing-files message must name Tanks and Maps but not
    // Extra.
    offer.packages = {{"http://127.0.0.1:9/tanks.zip", 1000, "Tanks", "", 7, {{"addons\\tanks.pbo", 5, 0x1234}}},
                      {"http://127.0.0.1:9/extra.zip", 1000, "Extra", "", 1, {{"addons\\extra.pbo", 5, 0x1235}}},
                      {"http://127.0.0.1:9/maps.zip", 1000, "Maps", "", 4, {{"addons\\maps.pbo", 5, 0x1236}}}};
    const auto block = writeOfferedBlock(offer);
    peers::AutoAddonConfig addon;
    addon.address = address;
    addon.list.assign(block.begin(), block.end());
    peers::AutoAddonPeer addonServer(addon);
    ASSERT_TRUE(addonServer.start());
    settings.options.autoAddonEnabled = true;
    // An empty database file suppresses the first-run message and scan, and no package counts as
    // installed.
    temp.write("garrison.dat", ""); // no first-run message: an empty database to start from
    settings.servers = {networkEntry(dottedAddress(address) + ":2302", "Club")};
    settings.selectedIndex = 0;
    open();
    auto &manager = control<QPushButton>("managerButton");
    // The Manager button reads Download once the server's offer lists packages that are not here.
    ASSERT_TRUE(waitFor([&] { return manager.isEnabled() && manager.text() == "Download"; }));

    // Schedules a click on one button of the missing-files dialog, presses Play, and returns the
    // dialog's title.
    const auto play = [&](const char *button) {
        QString asked;
        test::whenModalOpens<MissingFilesDialog>([&](MissingFilesDialog &dialog) {
            asked = dialog.windowTitle();
            // The needed ones are named; the optional one is not.
            EXPECT_TRUE(dialog.findChild<QLabel *>("message")->text().endsWith("\n\n\u2022 Tanks\n\u2022 Maps"))
                << dialog.findChild<QLabel *>("message")->text().toStdString();
            QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
        });
        QTest::mouseClick(&control<QPushButton>("playButton"), Qt::LeftButton);
        return asked;
    };
    EXPECT_EQ(play("cancelButton"), "Auto-Addon warning");
    EXPECT_FALSE(window->isMinimized());

    // The Manager opens on what the server offers; closing it starts nothing.
    QString managerHeading;
    test::whenModalOpens<ManagerWindow>([&](ManagerWindow &dialog) {
        managerHeading = dialog.findChild<QLabel *>("heading")->text();
        dialog.accept();
    });
    EXPECT_EQ(play("managerButton"), "Auto-Addon warning");
    // The Manager opens after the missing-files dialog closes, so the test waits for its heading.
    ASSERT_TRUE(waitFor([&] { return !managerHeading.isEmpty(); }));
    EXPECT_EQ(managerHeading, "Auto-Addon Server");
    EXPECT_FALSE(window->isMinimized());

    EXPECT_EQ(play("forceButton"), "Auto-Addon warning");
    // Force connect plays despite the missing packages, and the runner's start minimises the
    // window.
    EXPECT_TRUE(waitFor([&] { return window->isMinimized(); })) << "force connect starts the game";
}

// A 1x1 GIF of two frames, black for delay 0 and white for 5 hundredths.
std::string twoFrameGif()
{
    const std::string header("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                             "\x00\x00\x00\xFF\xFF\xFF",
                             19);
    const std::string loop("\x21\xFF\x0B"
                           "NETSCAPE2.0\x03\x01\x00\x00\x00",
                           19);
    // Each call yields one frame, and the two frames differ only in their delay byte and their one
    // data byte.
    const auto frame = [](char delay, char lzw) {
        return std::string("\x21\xF9\x04\x00", 4) + delay + std::string("\x00\x00\x00", 3) +
               std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02", 12) + lzw + std::string("\x01\x00", 2);
    };
    return header + loop + frame(0, '\x44') + frame(5, '\x4C') + "\x3B";
}

TEST_F(MainWindowTest, NewsShowsItsAnimatedBannerAndBlinkingUpgradeText)
{
    peers::HttpPeer web;
    peers::HttpPeer::Route banner;
    // The picture comes from a local HTTP server, and the news points at its address.
    banner.body = twoFrameGif();
    web.route("/banner.gif", banner);
    peers::CentralConfig news;
    news.pictureUrl = web.url("/banner.gif");
    news.newsText = "Garrison 1.23 is out";
    news.link = "http://127.0.0.1:1/garrison123.ozp";
    const auto central = serveNews(news);
    ASSERT_TRUE(central);
    open();

    auto &picture = *window->findChild<NewsPicture *>("picture");
    // Both frames of the GIF are decoded before the picture starts to animate.
    ASSERT_TRUE(waitFor([&] { return picture.frameCount() == 2; }));
    EXPECT_TRUE(window->findChild<QGroupBox *>("newsGroup")->isVisible());
    EXPECT_EQ(picture.size(), QSize(1, 1));
    // Each frame stays its own time: delay 0 for 100 ms, delay 5 for 50 ms.
    for (const int frame : {1, 0, 1}) {
        ASSERT_TRUE(waitFor([&] { return picture.currentFrame() == frame; })) << frame;
        // The expected intervals are 100 ms for delay 0 and 50 ms for delay 5.
        EXPECT_EQ(picture.currentInterval(), frame == 0 ? 100 : 50);
        EXPECT_EQ(picture.pixmap().toImage().pixelColor(0, 0), frame == 0 ? QColor(Qt::black) : QColor(Qt::white));
    }
    auto &link = control<QPushButton>("linkButton");
    EXPECT_TRUE(link.isVisible());
    // An upgrade offer blinks: the caption is empty one tick in four.
    ASSERT_TRUE(waitFor([&] { return link.text().isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return link.text() == "Garrison 1.23 is out"; }));
}

QByteArray pngOf(QSize size)
{
    // One bit a pixel: a huge picture costs the test little.
    QImage image(size, QImage::Format_Mono);
    // Filling with 1 sets every one-bit pixel.
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// News of any size leaves the window its size: the text on one elided line,
// whole in the tool tip; a large banner scaled down, a huge one not decoded.
TEST_F(MainWindowTest, HugeNewsNeverDecidesTheWindowsSize)
{
    peers::HttpPeer web;
    peers::HttpPeer::Route picture;
    // A 1200 x 300 banner must come out at 600 x 150, half the size with its 4:1 proportions kept.
    picture.body = pngOf(QSize(1200, 300)).toStdString();
    web.route("/banner.png", picture);
    peers::CentralConfig news;
    news.pictureUrl = web.url("/banner.png");
    std::string text;
    // 200 lines of news, far longer than any window could show.
    for (int line = 0; line < 200; ++line)
        text += "Line " + std::to_string(line) + " of the longest news ever sent\n";
    news.newsText = text;
    news.link = "http://127.0.0.1:1/news.html";
    const auto central = serveNews(news);
    ASSERT_TRUE(central);
    open();
    const QSize before = window->size();
    auto &link = control<QPushButton>("linkButton");
    auto &area = *window->findChild<NewsPicture *>("picture");
    // The news is shown once the picture is decoded and the link button has a caption.
    ASSERT_TRUE(waitFor([&] { return area.frameCount() == 1 && link.isVisible() && !link.text().isEmpty(); }));
    QApplication::processEvents();
    EXPECT_EQ(area.size(), QSize(600, 150)) << "scaled down to fit, its proportions kept";
    EXPECT_FALSE(link.text().contains('\n'));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&link)->text(QAccessible::Name), link.text())
        << "a screen reader reads the news the button shows";
    // The button is no wider than 70 average characters, however long the news.
    EXPECT_LE(link.width(), link.fontMetrics().averageCharWidth() * 70);
    // The tool tip holds the whole news with its line breaks turned to spaces.
    EXPECT_TRUE(link.toolTip().startsWith("Line 0 of the longest news ever sent Line 1"));
    EXPECT_TRUE(link.toolTip().contains("Line 199"));
    // The window grows no larger than the bigger of its first size and 1300 x 1000.
    EXPECT_LE(window->width(), std::max(before.width(), 1300));
    EXPECT_LE(window->height(), std::max(before.height(), 1000));
    // With the news showing it still fits a 1920 x 1080 screen at 150 % (1280 x 720) under a panel.
    const QSize least = window->minimumSizeHint();
    EXPECT_LE(least.width(), 1280);
    // 64 pixels are left for the panel under the scaled screen height.
    EXPECT_LE(least.height(), 720 - 64) << least.height();

    // 7000 x 4500 pixels: refused from its header, without decoding a pixel.
    EXPECT_TRUE(NewsPicture::decode(pngOf(QSize(7000, 4500))).empty());
    // Four million pixels still decode into one frame.
    EXPECT_TRUE(NewsPicture::decode(pngOf(QSize(2000, 2000))).size() == 1) << "four million pixels still show";
}

// The desktop's opener, replaced by one that records what it is asked to open.
class RecordingOpener final : public QObject {
    Q_OBJECT

public:
    // Registers this object as the handler for each scheme. The slot is called by the name "open",
    // so it must stay a slot with that name.
    explicit RecordingOpener(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const auto &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // The handlers are removed on destruction, so later tests get the desktop's own opener back.
    ~RecordingOpener() override
    {
        for (const auto &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QStringList opened;

public slots:
    void open(const QUrl &url) { opened << url.toString(); }

private:
    QStringList m_schemes;
};

TEST_F(MainWindowTest, AHostileNewsLinkNeverReachesTheOpenerAndTheTipNamesIt)
{
    // http and https are recorded too, so any link that reached the opener at all would show in
    // opened.
    RecordingOpener opener({"file", "http", "https", "smb", "steam"});
    peers::CentralConfig news;
    news.pictureUrl = "http://127.0.0.1:1/banner.gif"; // the link shows with the news picture
    news.newsText = "Free maps";
    // A file link must never be opened, however it is offered.
    news.link = "file:///etc/passwd";
    const auto central = serveNews(news);
    ASSERT_TRUE(central);
    open();
    auto &link = control<QPushButton>("linkButton");
    ASSERT_TRUE(waitFor([&] { return link.isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return link.toolTip().endsWith("\nfile:///etc/passwd"); }))
        << link.toolTip().toStdString();
    // A link that is not an upgrade archive gets the web browser wording in its tool tip.
    EXPECT_TRUE(link.toolTip().contains("\nOpen this link in your web browser\n")) << "a page, no upgrade";
    QString refusal;
    whenModalOpens<QMessageBox>([&](QMessageBox &box) {
        refusal = box.text();
        box.accept();
    });
    QTest::mouseClick(&link, Qt::LeftButton);
    // The link is refused with a message naming it, and nothing reaches the opener.
    EXPECT_EQ(refusal, "Garrison opens only http and https links. This one is not opened: file:///etc/passwd");
    EXPECT_TRUE(opener.opened.isEmpty()) << opener.opened.join(",").toStdString();
}

TEST_F(MainWindowTest, TheBrowserListsTheCentralServersAndTakesOne)
{
    peers::CentralConfig config;
    config.address = test::uniqueLoopbackAddress();
    // A server that never answers, listening on port 2402, so the browser's entry for it points at
    // something real on loopback.
    const test::SilentServer cti(2402);
    // Only the first entry shows until flashpointBox is ticked; the second brings its player count
    // of 3 and its address.
    config.entries = {{*resolveIpv4("192.0.2.10"), 2302, 7, 1, "Evening coop"}, {cti.address(), 2402, 3, 0, "CTI"}};
    peers::CentralPeer central(config);
    ASSERT_TRUE(central.start());
    temp.write("garrison-linux.conf", "runner = true\ncentral_host = " + dottedAddress(config.address) + "\n");
    // On loopback: the Internet page asks the player's own servers directly.
    settings.servers = {networkEntry(dottedAddress(test::uniqueLoopbackAddress()) + ":2302", "Known")};
    open();

    whenModalOpens<BrowserDialog>([&](BrowserDialog &dialog) {
        auto &list = *dialog.findChild<QTreeWidget *>("serverList");
        ASSERT_TRUE(waitFor([&] { return list.topLevelItemCount() == 1; }));
        EXPECT_EQ(list.topLevelItem(0)->text(0), "Evening coop");
        dialog.findChild<QCheckBox *>("flashpointBox")->click();
        ASSERT_EQ(list.topLevelItemCount(), 2);
        EXPECT_EQ(list.topLevelItem(1)->text(1), "3");
        EXPECT_EQ(list.topLevelItem(1)->text(2).toStdString(), cti.text());
        auto *select = dialog.findChild<QPushButton *>("selectButton");
        // Select stays disabled until a row is current.
        EXPECT_FALSE(select->isEnabled());
        list.setCurrentItem(list.topLevelItem(1));
        EXPECT_TRUE(select->isEnabled());
        QTest::mouseClick(select, Qt::LeftButton);
    });
    QTest::mouseClick(&control<QPushButton>("browserButton"), Qt::LeftButton);
    auto &servers = control<QComboBox>("serverList");
    ASSERT_EQ(servers.count(), 2);
    // The chosen server is added as a second entry and becomes the current one.
    EXPECT_EQ(servers.currentText().toStdString(), cti.text());
    EXPECT_EQ(shown("addressValue").toStdString(), cti.text());
}

TEST_F(MainWindowTest, TheBrowsersInternetPageListsTheMastersServersAndTakesOne)
{
    const auto address = test::uniqueLoopbackAddress();
    const std::string host = dottedAddress(address);
    std::vector<std::unique_ptr<peers::GameServerPeer>> games;
    // Two servers on one address at different game ports, with 0 and 3 players.
    for (const auto &[port, name, players] : {std::tuple{2402, "Quiet", 0}, std::tuple{2404, "Busy", 3}}) {
        peers::GameServerConfig config;
        config.address = address;
        config.gamePort = static_cast<std::uint16_t>(port);
        config.name = name;
        for (int i = 0; i < players; ++i)
            config.players.push_back({"P" + std::to_string(i), "0", "0", 0, -1});
        games.push_back(std::make_unique<peers::GameServerPeer>(config));
        ASSERT_TRUE(games.back()->start());
    }
    // A master as the community runs it: the encrypted exchange only, the game's own key, one game.
    test::MasterPeerProcess master({"--bind", host, "--port", "28900", "--range", host + ":2403:2", "--key", "Y3k7x1",
                                    "--enctype", "required", "--bad-validate", "close", "--games", "opflashr"});
    // The test goes on only once the master process is listening.
    ASSERT_TRUE(master.listening());
    temp.write("garrison-linux.conf", "runner = true\nmaster_hosts = " + host + "\n");
    // The buddy is written "p1", but the list names the player "P1", so buddies match regardless
    // of case.
    temp.write("garrison-buddies.txt", "p1\n");
    open();

    whenModalOpens<BrowserDialog>([&](BrowserDialog &dialog) {
        auto &sources = *dialog.findChild<QTabWidget *>("sources");
        // The central tab is disabled because no central_host is set, and the dialog opens on the
        // Internet page.
        EXPECT_FALSE(sources.isTabEnabled(0)) << "no central server";
        EXPECT_EQ(sources.tabText(sources.currentIndex()), "Internet");
        auto &list = *dialog.findChild<QTreeView *>("internetList");
        // The wait here is 20 seconds, longer than the default, for the round through the master
        // and the two servers.
        ASSERT_TRUE(waitFor([&] { return list.model()->rowCount() == 2; }, 20000));
        const auto cell = [&](int row, InternetColumn column) {
            return list.model()->index(row, static_cast<int>(column)).data().toString();
        };
        // The list starts sorted with the most players first.
        EXPECT_EQ(cell(0, InternetColumn::Name), "Busy") << "the fullest first";
        EXPECT_EQ(cell(0, InternetColumn::Players), "3/32");
        EXPECT_EQ(cell(0, InternetColumn::Friends), "P1") << "the buddy, as the server names them";
        EXPECT_EQ(cell(1, InternetColumn::Friends), "");
        auto &friendsOnline = *dialog.findChild<QCheckBox *>("friendsFilter");
        friendsOnline.click();
        EXPECT_EQ(list.model()->rowCount(), 1);
        list.selectionModel()->select(list.model()->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        auto &players = *dialog.findChild<QTreeWidget *>("playersList");
        // Selecting a row fills the player list from that server's answer without joining it.
        ASSERT_EQ(players.topLevelItemCount(), 3) << "the selected server's players, without joining";
        EXPECT_EQ(players.topLevelItem(1)->text(0), "P1");
        EXPECT_TRUE(players.topLevelItem(1)->font(0).bold()) << "the buddy stands out";
        EXPECT_FALSE(players.topLevelItem(0)->font(0).bold());
        friendsOnline.click();
        EXPECT_EQ(list.model()->rowCount(), 2);
        const int name = static_cast<int>(InternetColumn::Name);
        // Cast to QAbstractItemView because QTreeView makes sizeHintForColumn protected; the call
        // still reaches the tree's override.
        EXPECT_GE(list.columnWidth(name), static_cast<const QAbstractItemView &>(list).sizeHintForColumn(name))
            << "the name is not cut";
        int widths = 0;
        for (int column = 0; column < list.model()->columnCount(); ++column)
            widths += list.columnWidth(column);
        // The columns together fill at least the viewport, the name column taking what the others
        // leave.
        EXPECT_GE(widths, list.viewport()->width()) << "the name takes the room the others leave";
        // Tab follows the filters as they stand: search, mod, version.
        QStringList order;
        // Walks the focus chain from the first QLineEdit, collecting the edits that have
        // accessible names, until three are found.
        for (QWidget *at = dialog.findChild<QLineEdit *>(); order.size() < 3; at = at->nextInFocusChain()) {
            if (auto *edit = qobject_cast<QLineEdit *>(at); edit && !edit->accessibleName().isEmpty())
                order << edit->accessibleName();
        }
        EXPECT_EQ(order, (QStringList{"Search name, map, mission, address", "Mod", "Version"}));
        list.sortByColumn(name, Qt::DescendingOrder);
        // Sorting by name in descending order puts Quiet first.
        EXPECT_EQ(cell(0, InternetColumn::Name), "Quiet");
        // A width set by hand, which the reopened dialog must restore.
        list.header()->resizeSection(static_cast<int>(InternetColumn::Map), 150);
        auto *select = dialog.findChild<QPushButton *>("selectButton");
        EXPECT_FALSE(select->isEnabled());
        // After the sort, row 1 is Busy on port 2404, which becomes the selected server.
        list.selectionModel()->select(list.model()->index(1, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_TRUE(select->isEnabled());
        QTest::mouseClick(select, Qt::LeftButton);
    });
    QTest::mouseClick(&control<QPushButton>("browserButton"), Qt::LeftButton);
    EXPECT_EQ(control<QComboBox>("serverList").currentText().toStdString(), host + ":2404");

    // Opened again, the list has the width and the sort it was left with.
    whenModalOpens<BrowserDialog>([&](BrowserDialog &dialog) {
        auto &list = *dialog.findChild<QTreeView *>("internetList");
        EXPECT_EQ(list.header()->sortIndicatorSection(), static_cast<int>(InternetColumn::Name));
        EXPECT_EQ(list.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        ASSERT_TRUE(waitFor([&] { return list.model()->rowCount() == 2; }, 20000));
        // The column width and the sort survive closing and reopening the dialog.
        EXPECT_EQ(list.columnWidth(static_cast<int>(InternetColumn::Map)), 150);
        dialog.reject();
    });
    QTest::mouseClick(&control<QPushButton>("browserButton"), Qt::LeftButton);
}

TEST_F(MainWindowTest, AnUpgradeLinkStagesTheSignedArchiveAndHandsOverToTheSetupProgram)
{
    // A setup program that only notes how it was started; the rename makes the note appear whole.
    temp.write("program/garrisonsetup", "#!/bin/sh\nhere=\"$(dirname \"$0\")\"\n"
                                        "echo \"$@\" > \"$here/setup-args.part\"\n"
                                        "mv \"$here/setup-args.part\" \"$here/setup-args.txt\"\n");
    // owner_all makes the script executable, so it can be started as the setup program.
    std::filesystem::permissions(temp / "program/garrisonsetup", std::filesystem::perms::owner_all);
    // The archive holds a release file and the new program, and its bytes are what gets signed
    // below.
    const std::string archive =
        test::zipBytes({{"garrison-release.txt", "version = 9.0\n"}, {"garrison", "the new program"}});
    peers::HttpPeer web;
    peers::HttpPeer::Route file;
    file.body = archive;
    web.route("/garrison124.ozp", file);
    // The signature is served next to the archive, at its URL with ".sig" appended, signed with
    // the key the window trusts.
    file.body = signingKey.sign(archive);
    web.route("/garrison124.ozp.sig", file);
    peers::CentralConfig news;
    news.newsText = "Garrison 1.24 is out";
    // A picture URL with no route, since the link button shows only when news has a picture URL.
    news.pictureUrl = web.url("/none.gif");
    news.link = web.url("/garrison124.ozp");
    const auto central = serveNews(news);
    ASSERT_TRUE(central);
    open();

    auto &link = control<QPushButton>("linkButton");
    ASSERT_TRUE(waitFor([&] { return link.isVisible() && !link.text().isEmpty(); }));
    // A link ending in .ozp is treated as an upgrade, and the tool tip says so.
    ASSERT_TRUE(waitFor([&] { return link.toolTip().endsWith(".ozp"); }));
    EXPECT_TRUE(link.toolTip().contains("\nAutomatically upgrade your Garrison by clicking here\n"));
    std::string restartText;
    whenModalOpens<QMessageBox>([&](QMessageBox &box) {
        restartText = box.text().toStdString();
        box.accept();
    });
    QTest::mouseClick(&link, Qt::LeftButton);
    // Input is disabled while the archive downloads, is checked and is staged.
    EXPECT_FALSE(window->findChild<QWidget *>("serverList")->isEnabled()) << "no input while the upgrade runs";
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(restartText, "Garrison will now restart");
    // The archive's program is unpacked into .garrison-upgrade inside the program folder.
    EXPECT_EQ(temp.read("program/.garrison-upgrade/garrison"), "the new program");
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(temp / "program/setup-args.txt"); }));
    // The setup program is told which process to wait for, where the staged files are, the program
    // and data folders, and what to start afterwards.
    EXPECT_EQ(temp.read("program/setup-args.txt"),
              "--wait " + std::to_string(QCoreApplication::applicationPid()) + " --from " + (temp / "program/") +
                  ".garrison-upgrade/ --to " + (temp / "program/") + " --in " +
                  QDir(QString::fromStdString(temp.path())).absolutePath().toStdString() + " --start " +
                  QCoreApplication::applicationFilePath().toStdString() + "\n");
    // No copy of the archive is left in the data folder.
    EXPECT_FALSE(std::filesystem::exists(temp / "garrison.ozp"));
}

} // namespace

#include "MainWindowTest.moc"
