// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/AutoAddonClient.h"
#include "monitor/ServerPoll.h"
#include "platform/WorkerThread.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace garrison {

// Polls many game servers on one thread, each from a socket of its own as
// the monitor does, so answers never need sorting out: a daemon polling
// thousands of servers keeps a handful of threads, not one per server.
class PollingGroup final : public WorkerThreadBase {
public:
    explicit PollingGroup(std::uint32_t pollInterval = kPollIntervalMs);
    ~PollingGroup() override;

    // Before start(): polls this server into status from a new socket; false
    // when no socket can be had or watched.
    bool add(StatusStore &status, std::uint32_t address, std::uint16_t gamePort, AutoAddonClient::Fetch fetch);
    std::size_t size() const { return m_members.size(); }

protected:
    void run() override;
    void postStop() override;

private:
    struct Member;
    void readAll(Member &member, std::uint32_t now);

    std::uint32_t m_pollInterval;
    int m_waits; // the epoll set of the members' sockets; -1 when none could be made
    std::vector<std::unique_ptr<Member>> m_members;
};

} // namespace garrison
