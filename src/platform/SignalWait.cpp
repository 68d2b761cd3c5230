// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SignalWait.h"

#include <csignal>
#include <pthread.h>

namespace garrison {

namespace {

// The set holds exactly the listed signals; an empty list gives an empty set.
sigset_t setOf(std::initializer_list<int> which)
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : which)
        sigaddset(&set, signal);
    return set;
}

} // namespace

void blockSignals(std::initializer_list<int> which)
{
    const sigset_t set = setOf(which);
    // Threads created by this thread afterwards inherit this mask.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int waitForSignal(std::initializer_list<int> which)
{
    const sigset_t set = setOf(which);
    int signal = 0;
    // Any non-zero result from sigwait is retried, so the function returns only with a signal from
    // the set.
    while (sigwait(&set, &signal) != 0) {
    }
    return signal;
}

} // namespace garrison
