// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HostLookupTask.h"

#include <thread>

namespace garrison {

HostLookupTask::HostLookupTask(std::string host, const HostResolver &resolve)
    : m_host(std::move(host)), m_answer(std::make_shared<Answer>())
{
    // The thread keeps its own copies of the Answer pointer, the host and the resolver, so
    // detaching is possible: a task destroyed first leaves the Answer alive until the thread ends.
    std::thread([answer = m_answer, host = m_host, resolve] {
        const auto address = resolve(host);
        std::lock_guard guard(answer->lock);
        answer->address = address;
        // ended is set under the same lock as address, so once ended() is true, address() is
        // final.
        answer->ended = true;
    }).detach();
}

bool HostLookupTask::ended() const
{
    std::lock_guard guard(m_answer->lock);
    return m_answer->ended;
}

std::optional<std::uint32_t> HostLookupTask::address() const
{
    std::lock_guard guard(m_answer->lock);
    return m_answer->address;
}

} // namespace garrison
