// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ServerQuery.h"

#include "app/PolledServer.h"
#include "autoaddon/OfferedModel.h"
#include "common/DisplayText.h"
#include "monitor/AddonServerText.h"
#include "monitor/MonitorEndpoint.h"

#include <iostream>

#include <chrono>
#include <thread>

namespace garrison::cli {

namespace {

// The game side needs an info answer and, except for VBS1, a status answer as well.
bool gameAnswered(const ServerStatus &status)
{
    // VBS1 servers are never asked for their status.
    return status.infoAnswers > 0 && (status.statusAnswers > 0 || status.implementation == Implementation::Vbs1);
}

// NotAnswered keeps the loop waiting. Transferring counts as settled once every expected chunk has
// arrived. Any other state is final.
bool addonSettled(const ServerStatus &status)
{
    switch (status.addonServerState) {
    case AddonServerState::NotAnswered:
        return false;
    case AddonServerState::Transferring:
        return status.receivedChunks >= status.expectedChunks;
    default:
        return true;
    }
}

} // namespace

// If the endpoint cannot be created, the result comes back default-built and nothing is polled.
// Otherwise the status is copied every 50 ms under status.lock, since the endpoint fills it from
// its own work. The loop stops when both sides have settled or the deadline passes, and then the
// last copy is returned.
QueryResult queryServer(const ResolvedAddress &target, const std::string &password, double seconds)
{
    StatusStore status;
    // Without a window there is no database scan to wait for.
    status.addonDatabaseReady = true;
    MonitorEndpoint endpoint(status);
    QueryResult result;
    if (!endpoint.create())
        return result;
    endpoint.start();
    PolledServer polled(endpoint, status);
    polled.choose(password);
    polled.poll(target.address, target.port);
    // The deadline counts from after the poll is sent; 8 seconds allows about 160 checks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        {
            std::lock_guard guard(status.lock);
            result.record = status.record;
            result.offeredList = status.offeredList;
        }
        if ((gameAnswered(result.record) && addonSettled(result.record)) ||
            std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The endpoint is stopped before returning, so nothing writes to status once it goes out of
    // scope.
    endpoint.stop();
    return result;
}

// Returns false only when no list came. A list that was cut short still returns true, keeping the
// packages that were read whole.
bool receiveOfferedList(AddonDatabase &database, const ResolvedAddress &target, const std::string &password,
                        double seconds)
{
    const QueryResult query = queryServer(target, password, seconds);
    if (!query.offeredList) {
        std::cerr << "garrison-cli: no package list from the Auto-Addon server of " << addressText(target) << " ("
                  << displayText(addonServerText(query.record, true, database.language())) << ")\n";
        return false;
    }
    if (!takeUpOfferedList(*query.offeredList, database))
        std::cerr << "garrison-cli: the package list was cut short; the packages read whole are kept\n";
    return true;
}

} // namespace garrison::cli
