// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TcpStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace garrison {

TcpStream::~TcpStream()
{
    // m_socket stays -1 when connect never created a socket, and then nothing is closed.
    if (m_socket >= 0)
        ::close(m_socket);
}

Failure TcpStream::waitFor(short events)
{
    for (;;) {
        // The time left is recomputed on every pass, so an interrupted poll does not lengthen the
        // total wait; with 500 ms left and an interrupt after 200 ms, the next poll waits 300 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        if (left <= 0)
            return Failure::because("timed out", ETIMEDOUT);
        pollfd watched{m_socket, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left));
        // poll also returns for error or hang-up conditions; the caller's next socket call then
        // reports them.
        if (ready > 0)
            return {};
        if (ready < 0 && errno != EINTR)
            return Failure::because(std::strerror(errno), errno);
    }
}

Failure TcpStream::connect(std::uint32_t address, std::uint16_t port)
{
    // Non-blocking, so that connect, send and recv never wait past the deadline; close-on-exec
    // keeps the socket out of started processes.
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return Failure::because(std::strerror(errno), errno);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    if (::connect(m_socket, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
        return {};
    // EINPROGRESS is the normal answer of a non-blocking connect, and completion shows up as
    // writability.
    if (errno != EINPROGRESS)
        return Failure::because(std::strerror(errno), errno);
    if (Failure waited = waitFor(POLLOUT))
        return waited;
    // Once writable, the outcome of the connect is read from SO_ERROR; 0 means connected.
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0)
        return Failure::because(std::strerror(error), error);
    return {};
}

Failure TcpStream::sendAll(const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE failure instead of SIGPIPE.
        const ssize_t count = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count > 0) {
            // A partial send continues at the offset; for 10000 bytes with 6000 sent, the next
            // call sends the last 4000.
            sent += static_cast<std::size_t>(count);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Failure::because(std::strerror(errno), errno);
        if (Failure waited = waitFor(POLLOUT))
            return waited;
    }
    return {};
}

Failure TcpStream::receiveSome(std::string &buffer, bool &closed)
{
    closed = false;
    for (;;) {
        char chunk[16384];
        // Returns after the first non-empty read of at most 16 KiB, so the caller decides whether
        // more must come.
        const ssize_t count = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (count > 0) {
            buffer.append(chunk, static_cast<std::size_t>(count));
            return {};
        }
        // A zero-byte read is the peer's orderly shutdown.
        if (count == 0) {
            closed = true;
            return {};
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Failure::because(std::strerror(errno), errno);
        if (Failure waited = waitFor(POLLIN))
            return waited;
    }
}

} // namespace garrison
