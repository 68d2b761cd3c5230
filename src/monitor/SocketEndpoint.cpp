// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/SocketEndpoint.h"

#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace garrison {

SocketEndpoint::~SocketEndpoint()
{
    // The thread is stopped before the socket closes, so its poll never watches a closed
    // descriptor.
    stop();
    closeSocket();
}

bool SocketEndpoint::create(std::uint16_t port, std::uint32_t address)
{
    // Any earlier socket is closed first. On failure m_socket is negative, and every send and
    // receive then returns -1.
    closeSocket();
    m_socket = openUdpSocket(port, address);
    return m_socket >= 0;
}

int SocketEndpoint::reserveReceiveRoom(int bytes)
{
    if (m_socket < 0)
        return 0;
    // Past net.core.rmem_max only with CAP_NET_ADMIN; without it, up to that limit.
    if (setsockopt(m_socket, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    // The value read back is returned as granted, and 0 when there is no socket. A request of 4
    // MiB that Linux grants in full reads back as 8 MiB.
    getsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    // Linux reports twice what was set: its own bookkeeping shares the room.
    return granted;
}

std::uint16_t SocketEndpoint::localPort() const
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // Returns 0 when there is no socket or getsockname fails. This gives the port the system chose
    // when create() was given port 0.
    if (m_socket < 0 || getsockname(m_socket, reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

long SocketEndpoint::sendTo(std::uint32_t address, std::uint16_t port, const void *data, std::size_t size)
{
    return m_socket < 0 ? -1 : sendDatagram(m_socket, address, port, data, size);
}

long SocketEndpoint::receive(void *buffer, std::size_t size, std::uint32_t &address, std::uint16_t &port)
{
    return m_socket < 0 ? -1 : receiveDatagram(m_socket, buffer, size, address, port);
}

std::optional<SocketEndpoint::Datagram> SocketEndpoint::receiveInto(std::span<std::uint8_t> buffer)
{
    Datagram datagram;
    const long length = receive(buffer.data(), buffer.size(), datagram.address, datagram.port);
    if (length < 0)
        return std::nullopt;
    // The returned bytes view the caller's buffer and are valid only while that buffer lives.
    datagram.bytes = buffer.first(static_cast<std::size_t>(length));
    return datagram;
}

void SocketEndpoint::closeSocket()
{
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
}

void SocketEndpoint::run()
{
    onStart();
    while (!stopRequested()) {
        pollfd waits[2] = {{queueEventHandle(), POLLIN, 0}, {m_socket, POLLIN, 0}};
        const nfds_t count = m_socket >= 0 ? 2 : 1;
        // The wait watches the message queue's event and, when there is one, the socket, for up to
        // kWaitMilliseconds. A timeout counts as idle and ticks.
        const int ready = poll(waits, count, kWaitMilliseconds);
        if (ready < 0)
            continue; // interrupted by a signal
        if (ready == 0) {
            onTick();
            continue;
        }
        // A datagram first, then the messages: a message posted while the
        // read was handled runs after it.
        if (count == 2 && (waits[1].revents & (POLLIN | POLLERR))) {
            int error = 0;
            if (waits[1].revents & POLLERR) {
                socklen_t length = sizeof error;
                // On POLLERR, reading SO_ERROR fetches the pending socket error and clears it.
                // onRead gets it, and it is called even when no data is waiting.
                getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length);
            }
            onRead(error);
        }
        if (waits[0].revents & POLLIN)
            runMessages();
        // Also ticking after activity keeps a busy socket or queue from holding off the timed work
        // until a quiet wait.
        if (!stopRequested())
            onTick();
    }
    // onStop runs on the worker thread after the last tick, paired with the onStart above.
    onStop();
}

void SocketEndpoint::runMessages()
{
    // The event is consumed before the queue is drained, so a message posted during the drain
    // raises it again and wakes the next poll.
    consumeQueueEvent();
    while (auto message = tryTake())
        onMessage(*message);
}

// The default hooks do nothing; subclasses override the ones they need.
void SocketEndpoint::onRead(int)
{
}
void SocketEndpoint::onMessage(const EndpointMessage &)
{
}
void SocketEndpoint::onStart()
{
}
void SocketEndpoint::onStop()
{
}
void SocketEndpoint::onTick()
{
}

} // namespace garrison
