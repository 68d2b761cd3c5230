// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/DatagramSocket.h"
#include "platform/WorkerThread.h"

#include <poll.h>
#include <variant>

namespace garrison {

// A worker thread that owns one UDP socket and takes messages of its own
// type. Its run loop waits up to 100 ms for a datagram or a message and
// turns what happened into calls of the handlers below. It waits only for
// readability: a UDP socket is always writable, so waiting for that would
// spin.
template <typename Message>
class BasicSocketEndpoint : public WorkerThread<Message>, public DatagramSocket {
public:
    static constexpr int kWaitMilliseconds = 100;

    ~BasicSocketEndpoint() override { this->stop(); }

protected:
    void run() override
    {
        onStart();
        while (!this->stopRequested()) {
            pollfd waits[2] = {{this->queueEventHandle(), POLLIN, 0}, {socketHandle(), POLLIN, 0}};
            const nfds_t count = socketHandle() >= 0 ? 2 : 1;
            const int ready = poll(waits, count, kWaitMilliseconds);
            if (ready < 0)
                continue; // interrupted by a signal
            if (ready == 0) {
                onTick();
                continue;
            }
            // A datagram first, then the messages: a message posted while the
            // read was handled runs after it.
            if (count == 2 && (waits[1].revents & (POLLIN | POLLERR)))
                onRead((waits[1].revents & POLLERR) ? takeError() : 0);
            if (waits[0].revents & POLLIN) {
                this->consumeQueueEvent();
                while (auto message = this->tryTake())
                    onMessage(*message);
            }
            if (!this->stopRequested())
                onTick();
        }
        onStop();
    }

    // error is the socket's pending error (0 normally).
    virtual void onRead(int) {}
    // The stop never reaches this: the loop handles it.
    virtual void onMessage(const Message &) {}
    virtual void onStart() {}
    virtual void onStop() {}
    // Called after every wake-up, whatever ended the wait: periodic work
    // checks for itself whether it is due, so that steady traffic (a long
    // list transfer, a chatty peer) never holds it back.
    virtual void onTick() {}
};

// The endpoint of a daemon or a peer: it takes no message but the stop.
using SocketEndpoint = BasicSocketEndpoint<std::monostate>;

} // namespace garrison
