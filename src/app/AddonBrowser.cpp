// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AddonBrowser.h"

#include "platform/HostLookup.h"

namespace garrison {

// Starts the host lookup at once, on its own thread; the port comes from the central host as
// parsed, and the request is only sent once poll() sees the lookup end.
AddonBrowser::AddonBrowser(StatusStore &status, MonitorEndpoint &endpoint, const CentralHost &central,
                           const HostResolver &resolve)
    : m_status(status), m_endpoint(endpoint), m_port(central.port),
      m_lookup(std::make_unique<HostLookupTask>(central.host, resolve))
{
    // The entry list is shared with the network worker, so it is emptied under its lock; whatever
    // an earlier browser left unread is dropped.
    std::lock_guard guard(m_status.lock);
    m_status.browserList.clear();
}

bool AddonBrowser::poll()
{
    // The lookup is released as soon as it has ended, so this branch runs once and the request is
    // posted at most once.
    if (m_lookup && m_lookup->ended()) {
        const auto address = m_lookup->address();
        m_lookup.reset();
        m_state = address ? State::Asked : State::HostUnknown;
        if (address)
            m_endpoint.post(BrowserRequest{*address, m_port});
    }
    std::vector<BrowserEntry> arrived;
    {
        std::lock_guard guard(m_status.lock);
        // Swapping takes every entry that arrived and leaves the shared list empty under the lock,
        // so each entry is taken once and the lock is held only for the swap.
        arrived.swap(m_status.browserList);
    }
    m_entries.insert(m_entries.end(), arrived.begin(), arrived.end());
    return !arrived.empty();
}

std::vector<BrowserRow> AddonBrowser::rows(bool resistance, bool flashpoint) const
{
    std::vector<BrowserRow> rows;
    for (const BrowserEntry &entry : m_entries) {
        // Bit 1 of the flags picks the game: set means Resistance, clear means Flashpoint. For
        // example, flags 3 with resistance unchecked is skipped, while flags 2 with flashpoint
        // checked is shown.
        if (!((entry.flags & 1) ? resistance : flashpoint))
            continue;
        rows.push_back({entry.name, std::to_string(entry.players),
                        dottedAddress(entry.address) + ":" + std::to_string(entry.port)});
    }
    return rows;
}

} // namespace garrison
