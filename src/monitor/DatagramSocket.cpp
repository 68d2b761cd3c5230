// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/DatagramSocket.h"

#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace garrison {

DatagramSocket::~DatagramSocket()
{
    closeSocket();
}

bool DatagramSocket::create(std::uint16_t port, std::uint32_t address)
{
    // Any earlier socket is closed first, so create can be called again to bind anew; a negative
    // handle leaves isValid false.
    closeSocket();
    m_socket = openUdpSocket(port, address);
    return m_socket >= 0;
}

int DatagramSocket::reserveReceiveRoom(int bytes)
{
    // Without a socket no room is granted, and callers see 0 as less than they asked for.
    if (m_socket < 0)
        return 0;
    // Past net.core.rmem_max only with CAP_NET_ADMIN; without it, up to that limit.
    if (setsockopt(m_socket, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    // Whatever either setsockopt achieved, the size read back here is what is returned.
    getsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    // Linux reports twice what was set: its own bookkeeping shares the room.
    return granted;
}

std::uint16_t DatagramSocket::localPort() const
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // Port 0 stands both for no socket and for a failed lookup.
    if (m_socket < 0 || getsockname(m_socket, reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return 0;
    // The bound port comes back in network order and is turned to host order.
    return ntohs(local.sin_port);
}

long DatagramSocket::sendTo(std::uint32_t address, std::uint16_t port, const void *data, std::size_t size)
{
    return m_socket < 0 ? -1 : sendDatagram(m_socket, address, port, data, size);
}

long DatagramSocket::receive(void *buffer, std::size_t size, std::uint32_t &address, std::uint16_t &port)
{
    return m_socket < 0 ? -1 : receiveDatagram(m_socket, buffer, size, address, port);
}

std::optional<DatagramSocket::Datagram> DatagramSocket::receiveInto(std::span<std::uint8_t> buffer)
{
    Datagram datagram;
    const long length = receive(buffer.data(), buffer.size(), datagram.address, datagram.port);
    if (length < 0)
        return std::nullopt;
    // The bytes are a view into the caller's buffer, so they stay valid only until that buffer is
    // reused.
    datagram.bytes = buffer.first(static_cast<std::size_t>(length));
    return datagram;
}

void DatagramSocket::closeSocket()
{
    // Setting -1 after close keeps a second call, and the destructor, from closing the number
    // again.
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
}

int DatagramSocket::takeError()
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR returns the pending error and clears it on the socket.
    getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length);
    return error;
}

} // namespace garrison
