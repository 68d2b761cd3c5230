// SPDX-License-Identifier: GPL-3.0-or-later
#include "aaserver/ListBuilder.h"

namespace garrison {

// m_thread is declared last, so every member that run uses is built before the thread starts.
ListBuilder::ListBuilder(CatalogueSettings settings, std::function<void(Catalogue &&)> done)
    : m_settings(std::move(settings)), m_done(std::move(done)), m_thread([this] { run(); })
{
}

ListBuilder::~ListBuilder()
{
    {
        std::lock_guard guard(m_lock);
        // The flag is set under the lock, so the thread cannot miss it between checking its
        // predicate and waiting.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void ListBuilder::request()
{
    {
        std::lock_guard guard(m_lock);
        m_wanted = true;
    }
    m_wake.notify_one();
}

void ListBuilder::run()
{
    for (;;) {
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_wanted || m_stopping; });
            if (m_stopping)
                return;
            m_wanted = false;
        }
        // The cancel check reads the atomics without the lock, so a stop or a new request cuts the
        // build short.
        Catalogue catalogue =
            buildCatalogue(m_settings, &m_cache, [this] { return m_stopping.load() || m_wanted.load(); });
        if (m_stopping)
            return;
        // A catalogue is thrown away when a request came in during the build. The loop then builds
        // again at once, keeping the cache.
        if (!m_wanted)
            m_done(std::move(catalogue));
    }
}

} // namespace garrison
