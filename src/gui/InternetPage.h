// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/InternetBrowser.h"
#include "gui/InternetServerModel.h"

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class QTreeWidget;

namespace garrison::gui {

// The browser's "Internet" page: the servers the masters list, with their
// filters, a refresh with progress, and a double-click that selects.
class InternetPage final : public QWidget {
    Q_OBJECT

public:
    // buddiesFile: where the Buddies button keeps the friends' names.
    InternetPage(InternetBrowser &browser, std::string buddiesFile, QWidget *parent = nullptr);

    // The address of the selected row; empty when none is.
    std::string selectedAddress() const;
    // The dialog's timer: progress, and the rows of an ended run.
    void poll();
    // The list's header, for widths and sort kept between starts; once
    // widths are restored (or set by the player) they are not fitted again.
    QHeaderView &header() const;
    void keepChosenWidths();

signals:
    void selectionChanged();
    void chosen();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();
    void applyFilter();
    void showProgress();
    void showPlayers();
    void editBuddies();

    InternetBrowser &m_browser;
    InternetServerModel m_model;
    QComboBox *m_game;
    QCheckBox *m_notFull;
    QCheckBox *m_notEmpty;
    QCheckBox *m_noPassword;
    QCheckBox *m_favourites;
    QCheckBox *m_recent;
    QCheckBox *m_friendsOnline;
    QLineEdit *m_version;
    QLineEdit *m_mod;
    QLineEdit *m_search;
    QTreeView *m_list;
    QTreeWidget *m_players;
    QPushButton *m_buddies;
    std::string m_buddiesFile;
    QPushButton *m_refresh;
    QProgressBar *m_progress;
    QLabel *m_status;
    bool m_widthsChosen = false;
    bool m_fitting = false;
};

} // namespace garrison::gui
