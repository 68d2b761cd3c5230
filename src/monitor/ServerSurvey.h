// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/SurveyedServer.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace garrison {

struct SurveyLimits {
    std::size_t inFlight = 100;                 // servers asked and not yet answered or given up
    unsigned packetsPerSecond = 2000;           // both queries of a server count
    std::chrono::milliseconds wait{1000};       // for an answer, per try
    int tries = 2;                              // the first and one retry
    std::chrono::milliseconds deadline{120000}; // for the whole survey: a list of silent servers ends too
    const std::atomic<bool> *cancel = nullptr;  // when set, the rows come back as they stand
};

// Asks every listed server at once, within the limits, on one UDP socket:
// "\status\" to its query port and the sockets info query to its game port.
// progress(done, total) is called as servers finish. The rows come back in
// the list's order; a server that never answered has answered = false, one
// not asked before the deadline or the cancel asked = false. However fast a
// peer sends, the deadline and the cancel are looked at every few hundred datagrams.
std::vector<SurveyedServer> surveyServers(const std::vector<ListedServer> &servers, const SurveyLimits &limits,
                                          const std::function<void(std::size_t, std::size_t)> &progress = {});

// "the survey's 120 s passed before 30 servers were asked"; empty when every server was asked.
std::string unaskedText(const std::vector<SurveyedServer> &rows, std::chrono::seconds deadline);

} // namespace garrison
