// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/DatabaseWorker.h"

#include "addondb/FileScanner.h"
#include "addondb/JournalRecovery.h"
#include "platform/FileSystem.h"
#include "platform/KeepAside.h"
#include "platform/ThreadPriority.h"

namespace garrison {

void DatabaseWorker::start()
{
    join();
    m_notes.clear();
    m_done = false;
    m_ready = false;
    m_thread = std::thread([this] { run(); });
}

void DatabaseWorker::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void DatabaseWorker::run()
{
    lowerCurrentThreadPriority();
    // An empty file holds nothing to lose.
    const auto info = entryInfo(m_databasePath);
    const bool there = info && info->size > 0;
    if (!DatabaseFile::load(m_database, m_databasePath) && there) {
        // The scan would save over it: the player's packages are kept aside instead.
        const auto aside = keepAside(m_databasePath);
        m_notes.push_back(aside ? DatabaseFile::kFileName + std::string(" could not be read; it is kept as ") + *aside +
                                      " and the game folder is scanned anew"
                                : DatabaseFile::kFileName + std::string(" could not be read, nor be kept aside"));
    }
    const auto undone = openChangeJournal(m_database, m_databasePath);
    m_notes.insert(m_notes.end(), undone.begin(), undone.end());
    FileScanner scanner(m_database);
    if (m_packer)
        scanner.packAhead(*m_packer);
    scanner.scan();
    m_database.derive();
    m_ready = !m_database.aborted();
    {
        std::lock_guard guard(m_doneLock);
        m_done = true;
    }
    m_doneSignal.notify_all();
}

bool DatabaseWorker::waitFor(std::chrono::milliseconds limit)
{
    std::unique_lock guard(m_doneLock);
    return m_doneSignal.wait_for(guard, limit, [&] { return m_done.load(); });
}

} // namespace garrison
