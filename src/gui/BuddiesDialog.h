// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace garrison::gui {

// The player's friends: names added and removed, each change written at
// once to the buddies file (read again first: garrison-cli may have changed it).
class BuddiesDialog final : public QDialog {
    Q_OBJECT

public:
    BuddiesDialog(std::string path, QWidget *parent = nullptr);

private:
    void add();
    void removeSelected();
    void showList();
    void enableButtons();

    std::string m_path;
    QListWidget *m_list;
    QLineEdit *m_name;
    QPushButton *m_add;
    QPushButton *m_remove;
    QLabel *m_problem;
};

} // namespace garrison::gui
