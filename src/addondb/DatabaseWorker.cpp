// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/DatabaseWorker.h"

#include "addondb/DatabaseLoad.h"
#include "addondb/FileScanner.h"
#include "platform/ThreadPriority.h"

namespace garrison {

// A previous run is joined first, and the flags are reset before the new thread starts, so done()
// never reports the old run.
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
    // scanFollows is true, because the scan below is followed by a save.
    m_notes = loadDatabaseFile(m_database, m_databasePath, true).notes;
    FileScanner scanner(m_database);
    if (m_packer)
        scanner.packAhead(*m_packer);
    scanner.scan();
    m_database.derive();
    // Set before m_done, so a caller that sees done() also sees the final ready().
    m_ready = !m_database.aborted();
    {
        // m_done is set under the lock so that waitFor cannot test it and then miss the
        // notification.
        std::lock_guard guard(m_doneLock);
        m_done = true;
    }
    m_doneSignal.notify_all();
}

bool DatabaseWorker::waitFor(std::chrono::milliseconds limit)
{
    std::unique_lock guard(m_doneLock);
    // Gives the predicate's value, so false means the time ran out.
    return m_doneSignal.wait_for(guard, limit, [&] { return m_done.load(); });
}

} // namespace garrison
