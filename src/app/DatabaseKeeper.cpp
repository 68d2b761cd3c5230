// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DatabaseKeeper.h"

#include "app/AfterInstall.h"
#include "autoaddon/OfferedModel.h"
#include "gamefolder/GameFolder.h"
#include "platform/FileSystem.h"

namespace garrison {

DatabaseKeeper::DatabaseKeeper(const LanguageTable &language, std::string databaseFile)
    : m_database(language), m_file(std::move(databaseFile))
{
}

DatabaseKeeper::~DatabaseKeeper()
{
    // The worker works on m_database, so it must be stopped before the member is destroyed.
    stop();
}

void DatabaseKeeper::start(const Options &options, MainView &view)
{
    const std::string &folder = options.gameFolder;
    // The choice depends on whether Auto-Addon is enabled, on the game folder and on whether the
    // database file exists yet. FirstScan shows its message and then falls through to the scan.
    switch (decideAddonStart(options.autoAddonEnabled, folder, pathExists(m_file))) {
    case AddonStart::FirstScan:
        view.showFirstRun();
        [[fallthrough]];
    case AddonStart::Scan:
        m_database.setGameFolder(folder);
        // From here on, the worker shares m_database with this thread until finishScan() or stop()
        // resets it.
        m_worker = std::make_unique<DatabaseWorker>(m_database, m_file);
        m_worker->start();
        // Counted from the first tick: the time spent in the path dialog and
        // the first-run message is no part of the scan.
        m_scanAwaitsTick = true;
        break;
    case AddonStart::Listing:
        m_database.setGameFolder(folder);
        // A listing runs no worker, so scanRunning() stays false.
        m_database.useListing();
        break;
    case AddonStart::Nothing:
        break;
    }
}

void DatabaseKeeper::stop()
{
    if (!m_worker)
        return;
    // The abort is requested before the join, so the join waits for the scan to notice rather than
    // to finish.
    m_database.requestAbort();
    m_worker->join();
    m_worker.reset();
}

std::vector<std::string> DatabaseKeeper::finishScan()
{
    // Expects a worker whose scan has ended (scanHasEnded()). Its result and notes are read before
    // the worker is released.
    m_worker->join();
    m_ready = m_worker->ready();
    auto notes = m_worker->notes();
    m_worker.reset();
    return notes;
}

void DatabaseKeeper::forgetOfferedList()
{
    m_database.offered() = OfferedList{};
}

std::optional<bool> DatabaseKeeper::takeUpWaitingList(const MemoryStream &offeredList)
{
    // While the Manager is open the flag stays set, so the list is taken up by a later call after
    // managerClosed(). When the database is not ready, the list is dropped.
    if (!m_listWaiting || m_managerOpen)
        return std::nullopt;
    m_listWaiting = false;
    if (!m_ready)
        return std::nullopt;
    takeUpOfferedList(std::span(offeredList.data(), offeredList.size()), m_database);
    return downloadsWanted();
}

bool DatabaseKeeper::downloadsWanted()
{
    // The qualified name calls the free function; the unqualified name would call this member
    // again.
    return garrison::downloadsWanted(m_database.offered(), m_database);
}

Failure DatabaseKeeper::save()
{
    return saveDatabase(m_database, m_file);
}

} // namespace garrison
