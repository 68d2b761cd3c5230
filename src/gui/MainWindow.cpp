// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/MainWindow.h"
#include "app/WindowPlace.h"

#include "addondb/DatabaseFile.h"
#include "app/BrowserLink.h"
#include "app/SetupArguments.h"
#include "common/Version.h"
#include "gamefolder/SearchRoots.h"
#include "gui/BrowserDialog.h"
#include "gui/ConfigurationDialog.h"
#include "gui/EqualModDialog.h"
#include "gui/GrowingScrollArea.h"
#include "gui/ManagerWindow.h"
#include "gui/MissingFilesDialog.h"
#include "gui/PathSetupDialog.h"
#include "gui/ProgramIcon.h"
#include "gui/QtText.h"
#include "gui/ScanProgressDialog.h"
#include "gui/ServerSetupDialog.h"
#include "launch/GameStarter.h"
#include "monitor/GameStates.h"
#include "platform/Tick.h"
#include "ui_MainWindow.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

namespace garrison::gui {

namespace {

constexpr int kTrayTipLength = 63;
// How long the watch's news stays on the desktop.
constexpr int kWatchNewsMs = 15000;
// The news text on the link button: at most this many average characters wide.
constexpr int kLinkCaptionChars = 60;
constexpr int kFirstAnswerCheckMs = 10;
// After this the ticks take over: a server this slow shows at a tick as well.
constexpr int kFirstAnswerWaitMs = 3000;

} // namespace

MainWindow::MainWindow(const LanguageTable &language, SoundOutput &sound, MainStart start, QWidget *parent)
    : ToolTipDialog(language, parent), m_ui(std::make_unique<Ui::MainWindow>()), m_sound(sound)
{
    m_ui->setupUi(this);
    scrollTheValues();
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    initialiseToolTips();
    // The caption blinks while add-ons wait; what a screen reader calls the button does not.
    m_ui->managerButton->setAccessibleName(text("DSTR_MAIN_MANAGER"));
    // Its own key, since the blinking caption cannot carry one.
    auto *managerKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_M), this);
    connect(managerKey, &QShortcut::activated, m_ui->managerButton, &QPushButton::animateClick);
    m_ui->showPasswordButton->setToolTip(text("DSTR_LINUX_PASSWORD_SHOW_TT"));
    describe(*m_ui->showPasswordButton, m_ui->showPasswordButton->toolTip());
    setWindowTitle(windowTitle() + " " + QString::fromLatin1(kVersionText));
    setWindowIcon(programIcon());
    QHeaderView *header = m_ui->playerList->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_ui->newsGroup->hide();
    // Until the server list is read (the game folder may be asked for first) there is nothing to act on.
    m_ui->showPasswordButton->hide();
    enableServerActions(false);
    // Room for the longest game state in the language at hand, whatever the font's size.
    int widest = 0;
    for (const auto &state : gameStateTexts(language))
        widest = std::max(widest, m_ui->statusValue->fontMetrics().horizontalAdvance(toQt(state)));
    m_ui->statusValue->setMinimumWidth(widest + 2 * m_ui->statusValue->fontMetrics().averageCharWidth() + 8);

    m_fields = {
        {MonitorField::Description, m_ui->descriptionEdit},
        {MonitorField::Mission, m_ui->missionEdit},
        {MonitorField::ServerType, m_ui->typeValue},
        {MonitorField::LoggedOn, m_ui->loggedOnValue},
        {MonitorField::TimeLeft, m_ui->timeLeftValue},
        {MonitorField::Map, m_ui->mapValue},
        {MonitorField::Param, m_ui->paramValue},
        {MonitorField::Platform, m_ui->platformValue},
        {MonitorField::Version, m_ui->versionValue},
        {MonitorField::RequiredVersion, m_ui->requiredValue},
        {MonitorField::Ping, m_ui->pingValue},
        {MonitorField::Port, m_ui->portValue},
        {MonitorField::Locked, m_ui->lockedValue},
        {MonitorField::Implementation, m_ui->implementationValue},
        {MonitorField::EqualMods, m_ui->equalModsValue},
        {MonitorField::Status, m_ui->statusValue},
        {MonitorField::Elapsed, m_ui->elapsedValue},
        {MonitorField::AutoAddon, m_ui->autoAddonValue},
    };

    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(text("DSTR_MAIN_TRAY_TOOLTIP").left(kTrayTipLength));
    // The icon is hidden only after Qt has delivered the click or the menu's
    // choice: hidden inside its own event, the tray's window goes while Qt still uses it.
    auto *trayMenu = new QMenu(this);
    trayMenu->addAction(text("DSTR_LINUX_TRAY_SHOW"), this,
                        [this] { QTimer::singleShot(0, this, &MainWindow::leaveTray); });
    trayMenu->addAction(text("DSTR_LINUX_TRAY_QUIT"), this, [this] { QTimer::singleShot(0, this, &QDialog::accept); });
    m_tray->setContextMenu(trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            QTimer::singleShot(0, this, &MainWindow::leaveTray);
    });

    m_controller = std::make_unique<MainController>(static_cast<MainView &>(*this), language, std::move(start));

    connect(m_ui->serverList, &QComboBox::currentIndexChanged, this, &MainWindow::selectionChanged);
    connect(m_ui->addButton, &QPushButton::clicked, this, &MainWindow::addServer);
    connect(m_ui->editButton, &QPushButton::clicked, this, &MainWindow::editServer);
    connect(m_ui->delButton, &QPushButton::clicked, this, [this] { m_controller->removeSelected(); });
    connect(m_ui->configButton, &QPushButton::clicked, this, &MainWindow::openConfiguration);
    connect(m_ui->managerButton, &QPushButton::clicked, this, &MainWindow::openManagerWindow);
    connect(m_ui->serverModsButton, &QPushButton::clicked, this, &MainWindow::showServerMods);
    connect(m_ui->alarmBox, &QCheckBox::toggled, this, [this](bool on) { m_controller->alarmToggled(on); });
    connect(m_ui->aboutButton, &QPushButton::clicked, this, &MainWindow::showAbout);
    connect(m_ui->showPasswordButton, &QToolButton::toggled, this,
            [this](bool shown) { m_ui->passwordValue->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    connect(m_ui->playButton, &QPushButton::clicked, this, [this] { m_controller->playNow(); });
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(&m_timer, &QTimer::timeout, this, &MainWindow::tick);
    // A loopback or LAN server answers within milliseconds: its status shows then, not at the next tick.
    m_firstAnswerTimer.setInterval(kFirstAnswerCheckMs);
    connect(&m_firstAnswerTimer, &QTimer::timeout, this, [this] {
        if (m_controller->showFirstAnswer(tickCount()) || m_firstAnswerWait.elapsed() > kFirstAnswerWaitMs)
            m_firstAnswerTimer.stop();
    });
    connect(m_ui->linkButton, &QPushButton::clicked, this, [this] { m_controller->linkClicked(); });
    connect(m_ui->picture, &NewsPicture::clicked, this, [this] { m_controller->bannerClicked(); });
    connect(m_ui->browserButton, &QPushButton::clicked, this, &MainWindow::openBrowserDialog);
}

MainWindow::~MainWindow() = default;

void MainWindow::initialise()
{
    if (!m_controller->initialise())
        QMessageBox::warning(this, windowTitle(), tr("The network could not be opened: no server will be polled."));
    m_timer.start(MonitorCycle::kTickMs);
}

void MainWindow::done(int result)
{
    if (!m_shutDown) {
        m_shutDown = true;
        m_timer.stop();
        m_firstAnswerTimer.stop();
        m_tray->hide();
        m_controller->shutDown(x(), y());
    }
    ToolTipDialog::done(result);
}

void MainWindow::showEvent(QShowEvent *event)
{
    // Qt would open a window this tall at two thirds of the screen, scrolled.
    // Here, before it is mapped, the layouts hold the translated texts.
    if (!std::exchange(m_fitted, true))
        fitToScreen();
    ToolTipDialog::showEvent(event);
}

void MainWindow::changeEvent(QEvent *event)
{
    ToolTipDialog::changeEvent(event);
    // Checked at once rather than on the next tick, so the window never lingers in the task bar.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_controller->options().minimiseToTray &&
        QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, &MainWindow::hideInTray);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject on Escape and press a default button on Enter;
    // a focused button still takes Space, and Enter where it has focus.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
                button->click();
            event->accept();
            return;
        default:
            break;
        }
    }
    ToolTipDialog::keyPressEvent(event);
}

void MainWindow::hideInTray()
{
    if (m_inTray || !isMinimized())
        return;
    hide();
    m_inTray = true;
    showTrayTip();
    m_tray->show();
}

void MainWindow::showTrayTip()
{
    QString tip = text("DSTR_MAIN_TRAY_TOOLTIP").left(kTrayTipLength);
    if (const auto entry = m_controller->selectedEntry())
        tip += QLatin1Char('\n') + toQt(entry->name) + QStringLiteral(": ") + m_ui->statusValue->text();
    m_tray->setToolTip(tip);
}

void MainWindow::leaveTray()
{
    showNormal();
    raise();
    activateWindow();
    if (m_inTray) {
        m_tray->hide();
        m_inTray = false;
    }
}

void MainWindow::handOver()
{
    leaveTray();
    flashCaption();
}

void MainWindow::tick()
{
    m_controller->tick(tickCount());
    showBannerWhenFetched();
    showBannerWhenDecoded();
}

void MainWindow::selectionChanged(int index)
{
    m_controller->select(index);
}

void MainWindow::addServer()
{
    ServerSetupDialog dialog(language(), m_controller->setupInputs(false), ServerEntry{},
                             m_controller->options().gameFolder, this);
    if (dialog.exec() == QDialog::Accepted)
        m_controller->add(dialog.result());
}

void MainWindow::editServer()
{
    const auto entry = m_controller->selectedEntry();
    if (!entry) {
        addServer();
        return;
    }
    ServerSetupDialog dialog(language(), m_controller->setupInputs(true), *entry, m_controller->options().gameFolder,
                             this);
    if (dialog.exec() == QDialog::Accepted)
        m_controller->edit(dialog.result());
}

void MainWindow::showServerMods()
{
    const auto mods = m_controller->serverMods();
    if (mods.empty())
        return;
    // A list to read, not to choose from: the entries stay enabled so that
    // they can be read at full contrast, reached with the arrows and heard.
    QMenu menu(this);
    menu.setAccessibleName(text("DSTR_MAIN_LISTSERVERMOD_TT"));
    for (const auto &mod : mods)
        menu.addAction(toQt(mod));
    menu.setActiveAction(menu.actions().constFirst());
    QWidget *button = m_ui->serverModsButton;
    menu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

void MainWindow::showAbout()
{
    QMessageBox::about(this, text("DSTR_MAIN_ABOUT").remove(QLatin1Char('&')),
                       QStringLiteral("<b>%1 %2</b><p>%3</p><p>%4</p>")
                           .arg(text("DSTR_MAIN_TITLE"), QString::fromLatin1(kVersionText),
                                tr("Watches Operation Flashpoint servers, fetches the add-ons they need and starts "
                                   "the game onto them."),
                                text("DSTR_LINUX_ABOUT_LICENCE").toHtmlEscaped()));
}

void MainWindow::setFieldText(MonitorField field, const std::string &value)
{
    QLineEdit *edit = m_fields.at(field);
    edit->setText(toQt(value));
    edit->setCursorPosition(0);
}

void MainWindow::setManagerCaption(const std::string &caption)
{
    m_ui->managerButton->setText(toQt(caption));
}

void MainWindow::setLinkCaption(const std::string &caption)
{
    // One line of a bounded width, whatever the server sends; the whole text is in the tool tip.
    QString line = toQt(caption);
    for (QChar &c : line) {
        if (c.isSpace())
            c = QLatin1Char(' ');
    }
    const QFontMetrics metrics = m_ui->linkButton->fontMetrics();
    m_ui->linkButton->setText(metrics.elidedText(line, Qt::ElideRight, metrics.averageCharWidth() * kLinkCaptionChars));
    // The blink empties the caption for a tick; the text stays the same.
    if (!line.isEmpty() && line != m_linkText) {
        m_linkText = line;
        showLinkToolTip();
    }
}

void MainWindow::setLinkTarget(const std::string &link)
{
    m_linkTarget = toQt(link);
    m_ui->picture->setToolTip(m_linkTarget);
    showLinkToolTip();
}

void MainWindow::showLinkToolTip()
{
    // The whole news text, and where a click leads before the player makes it.
    QStringList lines;
    if (!m_linkText.isEmpty())
        lines << m_linkText;
    lines << text(isUpgradeLink(fromQt(m_linkTarget)) ? "DSTR_MAIN_NEWLINK_TT" : "DSTR_LINUX_NEWLINK_OPEN_TT");
    if (!m_linkTarget.isEmpty())
        lines << m_linkTarget;
    m_ui->linkButton->setToolTip(lines.join(QLatin1Char('\n')));
}

void MainWindow::showLinkButton(bool shown)
{
    m_ui->linkButton->setVisible(shown);
    m_ui->newsGroup->setVisible(shown || m_ui->picture->frameCount() > 0);
    fitToScreen();
}

void MainWindow::startNewsPicture(const std::string &url)
{
    m_banner = std::make_unique<BannerFetch>(url);
}

void MainWindow::showBannerWhenFetched()
{
    if (!m_banner || !m_banner->ended())
        return;
    const auto bytes = m_banner->takeBytes();
    m_banner.reset();
    // Decoded on a thread of its own: a large picture must not freeze the window.
    m_bannerFrames = std::async(std::launch::async, [bytes] {
        return NewsPicture::decode(
            QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    });
}

void MainWindow::showBannerWhenDecoded()
{
    if (!m_bannerFrames.valid() || m_bannerFrames.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // A banner that cannot be fetched or decoded leaves the area as it was.
    if (m_ui->picture->show(m_bannerFrames.get())) {
        m_ui->newsGroup->show();
        fitToScreen();
    }
}

void MainWindow::openLink(const std::string &link)
{
    QDesktopServices::openUrl(QUrl(toQt(link)));
}

void MainWindow::enableLaunchBox(bool enabled)
{
    m_ui->launchBox->setEnabled(enabled);
}

bool MainWindow::notifyChecked() const
{
    return m_ui->notifyBox->isChecked();
}

bool MainWindow::launchChecked() const
{
    return m_ui->launchBox->isChecked();
}

bool MainWindow::alarmChecked() const
{
    return m_ui->alarmBox->isChecked();
}

void MainWindow::checkNotifyBox()
{
    m_ui->notifyBox->setChecked(true);
}

void MainWindow::clearAlarmBox()
{
    const QSignalBlocker quiet(m_ui->alarmBox); // no preview when the box is cleared
    m_ui->alarmBox->setChecked(false);
}

void MainWindow::flashCaption()
{
    QApplication::alert(this, 1000);
}

void MainWindow::playSound(int id)
{
    m_sound.play(id);
    // Hidden in the tray, a state change also shows on the desktop.
    if (m_inTray && id != MonitorCycle::kAlarmSound && m_controller->selectedEntry()) {
        m_tray->showMessage(toQt(m_controller->selectedEntry()->name), m_ui->statusValue->text());
        showTrayTip();
    }
}

void MainWindow::insertPlayerRow(std::size_t index, const std::string &name)
{
    auto *row = new QTreeWidgetItem(QStringList{toQt(name), QString(), QString()});
    row->setTextAlignment(1, Qt::AlignRight);
    row->setTextAlignment(2, Qt::AlignRight);
    m_ui->playerList->insertTopLevelItem(static_cast<int>(index), row);
}

void MainWindow::setPlayerRow(std::size_t index, const std::string &score, const std::string &deaths)
{
    QTreeWidgetItem *row = m_ui->playerList->topLevelItem(static_cast<int>(index));
    row->setText(1, toQt(score));
    row->setText(2, toQt(deaths));
}

void MainWindow::removePlayerRow(std::size_t index)
{
    delete m_ui->playerList->takeTopLevelItem(static_cast<int>(index));
}

void MainWindow::clearPlayers()
{
    m_ui->playerList->clear();
}

void MainWindow::awaitFirstAnswer()
{
    m_firstAnswerWait.start();
    m_firstAnswerTimer.start();
}

void MainWindow::setServerRows(const std::vector<std::string> &names, int selected)
{
    const QSignalBlocker quiet(m_ui->serverList);
    m_ui->serverList->clear();
    for (const auto &name : names)
        m_ui->serverList->addItem(toQt(name));
    m_ui->serverList->setCurrentIndex(selected);
}

void MainWindow::fitToScreen()
{
    // Room for everything where the screen has it; where it has not, the values scroll.
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return;
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isEmpty()) // not shown yet: a title bar's worth
        frame = QSize(0, 2 * fontMetrics().height());
    const QSize room = where->availableSize() - frame;
    // A scroll area does not hear of its contents' new sizes by itself.
    m_valuesArea->updateGeometry();
    resize(size().expandedTo(sizeHint()).boundedTo(room).expandedTo(minimumSizeHint()));
}

void MainWindow::scrollTheValues()
{
    // On a short screen (1920 x 1080 at 150 %) the server's values scroll,
    // so that the news, Play now and Close stay on it.
    constexpr int kLeastValuesHeight = 240;
    auto *area = new GrowingScrollArea(kLeastValuesHeight, this);
    m_valuesArea = area;
    auto *values = new QWidget(area);
    const int at = m_ui->mainLayout->indexOf(m_ui->columns);
    m_ui->mainLayout->removeItem(m_ui->columns);
    m_ui->columns->setParent(nullptr);
    m_ui->columns->setContentsMargins(0, 0, 0, 0);
    values->setLayout(m_ui->columns);
    area->setWidget(values);
    m_ui->mainLayout->insertWidget(at, area, 1);
}

void MainWindow::showNoServerHelp(bool shown)
{
    m_ui->noServerHelp->setVisible(shown);
}

void MainWindow::setAddressValue(const std::string &value)
{
    m_ui->addressValue->setText(toQt(value));
}

void MainWindow::setPasswordValue(const std::string &value, bool secret)
{
    m_ui->passwordValue->setText(toQt(value));
    m_ui->showPasswordButton->setVisible(secret);
    // Another server's password is not shown just because the last one's was.
    m_ui->showPasswordButton->setChecked(false);
    m_ui->passwordValue->setEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
}

void MainWindow::enableServerActions(bool enabled)
{
    for (QPushButton *button : {m_ui->playButton, m_ui->editButton, m_ui->delButton})
        button->setEnabled(enabled);
}

void MainWindow::enableManager(bool enabled)
{
    m_ui->managerButton->setEnabled(enabled);
}

void MainWindow::openManagerWindow()
{
    clearLaunchAndAlarm();
    DownloadPlace place;
    place.workFolder = m_controller->file("");
    place.databaseFile = m_controller->file(DatabaseFile::kFileName);
    ManagerWindow manager(language(), m_controller->database(), m_controller->selectedEntryForManager(),
                          m_controller->downloadsWanted() ? ManagerTab::Server : ManagerTab::Packages,
                          m_controller->installExisting(), place, this);
    m_controller->managerOpening();
    manager.exec();
    m_controller->managerClosed(manager.installExisting());
}

void MainWindow::openConfiguration()
{
    ConfigurationDialog dialog(language(), m_controller->configuration(), m_controller->databaseReady(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!m_controller->configure(dialog.values()))
        QMessageBox::warning(this, windowTitle(),
                             tr("%1 could not be written.").arg(QString::fromLatin1(LinuxSettings::kFileName)));
    m_restart = true;
    accept();
}

void MainWindow::openBrowserDialog()
{
    const auto browser = m_controller->openBrowser();
    const auto internet = m_controller->openInternetBrowser();
    if (!browser && !internet->canRefresh()) {
        QMessageBox::information(this, text("DSTR_AABROWSER_TITLE"),
                                 text("DSTR_LINUX_NO_MASTERS") + m_ui->configButton->text().remove(QLatin1Char('&')) +
                                     QLatin1Char('.'));
        return;
    }
    BrowserDialog dialog(language(), browser.get(), *internet, toQt(m_controller->file("")), this);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    m_controller->buddiesChanged();
    if (chosen)
        m_controller->chooseBrowsedServer(dialog.selectedAddress());
}

void MainWindow::upgradeStarted()
{
    // The timer keeps running, so the progress shows on the link button.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(false);
}

void MainWindow::upgradeEnded(bool staged, const UpgradePlaces &places)
{
    if (!staged) {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setEnabled(true);
        return;
    }
    QMessageBox::information(this, text("DSTR_MAIN_RESTART_TITLE"), text("DSTR_MAIN_RESTART_TEXT"));
    const QString programFolder = QString::fromStdString(places.programFolder);
    const SetupArguments setup{QCoreApplication::applicationPid(), places.staging(), places.programFolder,
                               QDir(QString::fromStdString(places.workFolder)).absolutePath().toStdString(),
                               QCoreApplication::applicationFilePath().toStdString()};
    QStringList words;
    for (const auto &word : setupArgumentWords(setup))
        words << QString::fromStdString(word);
    const bool started = QProcess::startDetached(programFolder + QStringLiteral("garrisonsetup"), words, programFolder);
    if (!started) {
        // Closing now would leave the player with no Garrison at all.
        QMessageBox::warning(this, windowTitle(), tr("garrisonsetup could not be started: Garrison stays as it is."));
        upgradeEnded(false, places);
        return;
    }
    accept();
}

void MainWindow::showScanProgress()
{
    if (m_scanDialog)
        return;
    // Opened after this tick, without a nested event loop inside it.
    QTimer::singleShot(0, this, [this] {
        m_scanDialog = new ScanProgressDialog(language(), m_controller->database(), this);
        connect(m_scanDialog, &QDialog::rejected, this, [this] { m_controller->skipScan(); });
        connect(m_scanDialog, &QDialog::finished, this, [this] {
            m_scanDialog->deleteLater();
            m_scanDialog = nullptr;
        });
        m_scanDialog->open();
    });
}

void MainWindow::closeScanProgress()
{
    if (m_scanDialog)
        m_scanDialog->accept();
}

void MainWindow::showFirstRun()
{
    QMessageBox::information(this, text("DSTR_MAIN_FIRSTRUN_TITLE"), text("DSTR_MAIN_FIRSTRUN_TEXT"));
}

void MainWindow::showNotice(const std::string &notice)
{
    QMessageBox::information(this, text("DSTR_MAIN_TITLE"), toQt(notice));
}

std::optional<std::string> MainWindow::askGameFolder(const DiscoveryPlaces &places)
{
    PathSetupDialog dialog(language(), gameSearchRoots(places, systemMounts()), this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.folder();
}

void MainWindow::moveWindow(std::int32_t left, std::int32_t top)
{
    std::vector<ScreenArea> screens;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        screens.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    const WindowPlace place = reachablePlace({left, top}, width(), height(), screens);
    // The saved place is the frame's. The window exists already but has no
    // frame yet, so move() would put the client area there, a title bar too high.
    if (QWindow *handle = windowHandle())
        handle->setFramePosition(QPoint(place.left, place.top));
    else
        move(place.left, place.top);
}

LaunchView::EqualModAnswer MainWindow::askEqualMods()
{
    EqualModDialog dialog(language(), this);
    dialog.exec();
    return dialog.answer();
}

LaunchView::MissingAnswer MainWindow::askMissingPackages(const std::vector<std::string> &packages)
{
    MissingFilesDialog dialog(language(), packages, this);
    dialog.exec();
    return dialog.answer();
}

bool MainWindow::confirmMissingMod(const std::string &folder)
{
    return QMessageBox::warning(this, text("DSTR_MISSMOD_TITLE"), toQt(folder) + text("DSTR_MISSMOD_TEXT"),
                                QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void MainWindow::openManager()
{
    openManagerWindow();
}

void MainWindow::clearLaunchAndAlarm()
{
    clearLaunchBox();
    clearAlarmBox();
}

void MainWindow::clearLaunchBox()
{
    m_ui->launchBox->setChecked(false);
}

void MainWindow::showError(const std::string &label)
{
    // After a failed start, why: the runner and where it is set.
    const std::string why = std::exchange(m_startProblem, {});
    QMessageBox::warning(this, windowTitle(),
                         toQt(language().resolve(label)) + (why.empty() ? QString() : ":\n" + toQt(why)));
}

bool MainWindow::start(const std::string &gameFolder, const std::string &executable, const std::string &parameters)
{
    const auto running = m_controller->gameStarted();
    m_startProblem = startGame(GameRunner::load(m_controller->file(GameRunner::kFileName)), gameFolder, executable,
                               parameters, [running] { *running = false; });
    if (!m_startProblem.empty())
        *running = false;
    return m_startProblem.empty();
}

void MainWindow::showWatchNews(const std::vector<std::string> &texts)
{
    QStringList lines;
    for (const auto &line : texts)
        lines << QString::fromStdString(line);
    // The icon carries the message; outside the tray it stays only while the message shows.
    if (!m_tray->isVisible()) {
        m_tray->show();
        QTimer::singleShot(kWatchNewsMs, this, [this] {
            if (!m_inTray)
                m_tray->hide();
        });
    }
    m_tray->showMessage(tr("Friends and favourites"), lines.join(QLatin1Char('\n')), QSystemTrayIcon::Information,
                        kWatchNewsMs);
}

void MainWindow::launched(bool keepRunning)
{
    if (keepRunning)
        showMinimized();
    else
        accept();
}

void MainWindow::settingsChanged()
{
    m_controller->saveSettings();
}

} // namespace garrison::gui
