// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ManagerModel.h"
#include "app/PackageDownload.h"
#include "gui/ToolTipDialog.h"
#include "gui/WindowMemory.h"
#include "servers/ServerEntry.h"

#include <QPushButton>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class ManagerWindow;
}

namespace garrison::gui {

class ManagerListModel;

// The Auto-Addon Manager: what the server offers, the installed packages and
// single files, in one list with three views. Decisions are ManagerModel's.
class ManagerWindow final : public ToolTipDialog {
    Q_OBJECT

public:
    // entry: the selected server entry, or null. installExisting: the player's "Install existing files".
    ManagerWindow(const LanguageTable &language, AddonDatabase &database, ServerEntry *entry, ManagerTab firstView,
                  bool installExisting, DownloadPlace place, QWidget *parent = nullptr);
    ~ManagerWindow() override;

    bool installExisting() const { return m_model.installExisting(); }
    std::vector<std::size_t> selectedRows() const;
    void selectRows(const std::vector<std::size_t> &rows);

    void done(int result) override;

protected:
    QString toolTipText(int controlId, QWidget &control, const QPoint &pos) override;
    // The six buttons whose actions follow the tab shown.
    std::array<QPushButton *, ManagerModel::kButtons> actionButtons() const;

private:
    void showView(ManagerTab view);
    // Shows the model's view again, the rows that were selected still selected.
    void refresh();
    void refresh(const std::vector<ManagerRowKey> &selection);
    void tick();
    void button(std::size_t index);
    // What a button or a pop-up item does, then the list refreshed.
    void perform(const ManagerAction &action);
    void contextMenu(const QPoint &at);
    QMenu *bindMenu(QMenu &parent);
    void deactivatePackages();
    void editPackage();
    void newPackage();
    void dissolve();
    void uninstall();
    void openFolder();
    void download();
    void showAutoDetectedMods();
    // A command that changes the database runs off the UI thread, one at a
    // time; then the view is shown again and a failed save is told.
    void command(const std::function<void()> &job);
    bool ask(const char *textLabel, const char *titleLabel, const QString &prefix = {});

    std::unique_ptr<Ui::ManagerWindow> m_ui;
    AddonDatabase &m_database;
    ServerEntry *m_entry;
    DownloadPlace m_place;
    ManagerModel m_model;
    ManagerListModel *m_list = nullptr;
    QTimer m_timer;
    std::uint32_t m_flashCounter = 0;
    // The column widths of each view as last shown or set by the player:
    // a refresh after an action leaves them as they are.
    std::array<std::vector<int>, 3> m_columnWidths;
    WindowMemory m_memory;
};

} // namespace garrison::gui
