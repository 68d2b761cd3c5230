// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace garrison {

// One UDP socket of a worker: bound, sent on, read without blocking.
class DatagramSocket {
public:
    // A few thousand requests, what a daemon's clients may send in one burst.
    static constexpr int kDaemonReceiveRoom = 4 * 1024 * 1024;

    DatagramSocket() = default;
    virtual ~DatagramSocket();
    DatagramSocket(const DatagramSocket &) = delete;
    DatagramSocket &operator=(const DatagramSocket &) = delete;

    // Binds a datagram socket; address in network order (0 = any), port 0
    // lets the system choose. On failure the socket stays invalid.
    bool create(std::uint16_t port = 0, std::uint32_t address = 0);
    bool isValid() const { return m_socket >= 0; }
    // Room for this many bytes of waiting datagrams, as far as the system
    // allows: a daemon that many clients ask at once must not drop most of
    // their requests. Returns the room granted.
    int reserveReceiveRoom(int bytes);
    std::uint16_t localPort() const;
    // One datagram; the count sent, or -1. Address in network order.
    long sendTo(std::uint32_t address, std::uint16_t port, const void *data, std::size_t size);
    // One waiting datagram, its length (or -1) with the sender's address
    // (network order) and port. Never blocks.
    long receive(void *buffer, std::size_t size, std::uint32_t &address, std::uint16_t &port);
    struct Datagram {
        std::span<const std::uint8_t> bytes;
        std::uint32_t address = 0; // network order
        std::uint16_t port = 0;
    };
    // One waiting datagram, read into buffer; nothing when none could be read.
    std::optional<Datagram> receiveInto(std::span<std::uint8_t> buffer);
    void closeSocket();

protected:
    int socketHandle() const { return m_socket; }
    // The socket's pending error (0 normally), taken from it.
    int takeError();

private:
    int m_socket = -1;
};

} // namespace garrison
