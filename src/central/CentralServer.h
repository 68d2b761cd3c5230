// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "central/CentralSettings.h"
#include "monitor/DaemonAnswers.h"
#include "monitor/PollingGroup.h"
#include "monitor/SocketEndpoint.h"
#include "platform/HostLookup.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace garrison {

// The central server: tells every Garrison that starts the news, and lists
// for the browser the game servers that run an Auto-Addon server: the
// fixed entries, and the polled servers while they answer, with their
// players as they are now. No address, and no /24 network, is sent more than
// its budget a minute, so that spoofed requests cannot turn it on a victim.
class CentralServer final : public SocketEndpoint {
public:
    // Polled servers go silent after this long without an answer and leave the list.
    static constexpr std::uint32_t kSilentMs = 15000;
    // Game servers one polling thread looks after.
    static constexpr std::size_t kServersPerGroup = 500;
    // How polling goes is logged this long after the start, then once a minute.
    static constexpr std::uint32_t kFirstPollReportMs = 10000;

    // log takes one line per event; resolve looks up the polled servers' host names.
    CentralServer(CentralSettings settings, std::function<void(const std::string &)> log,
                  HostResolver resolve = resolveIpv4);
    ~CentralServer() override;

    // Binds the port and starts the polls; false, with the reason logged, when it cannot serve.
    bool open();
    // Takes new news, entries and polled servers; the address, port and rate limits stay.
    void reload(const CentralSettings &settings);
    // What a browser request gets now.
    std::vector<BrowserEntry> browserList();

protected:
    void onRead(int error) override;
    // Notes which polled servers still answer.
    void onTick() override;

private:
    struct Polled {
        std::string target;
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        std::unique_ptr<StatusStore> status;
        std::uint32_t answers = 0;
        std::uint32_t lastAnswer = 0;
    };
    void startPolls();
    void stopPolls();
    void reportPolls(std::uint32_t now);

    std::function<void(const std::string &)> m_log;
    HostResolver m_resolve;
    std::mutex m_lock;
    CentralSettings m_settings;
    std::vector<Polled> m_polled;
    // After m_polled: a group writes into its servers' statuses until it ends.
    std::vector<std::unique_ptr<PollingGroup>> m_groups;

    DaemonAnswers m_answers; // the serving thread's own
    std::uint32_t m_pollsReportedAt = 0;
    std::uint32_t m_pollsReportGap = 0;
};

} // namespace garrison
