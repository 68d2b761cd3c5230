// SPDX-License-Identifier: GPL-3.0-or-later
// garrison-leakwatch: the test run's guard against packets that leave the
// machine. scripts/loopback-only.sh routes everything that is not loopback to
// a veth link; this watches that link, names every UDP or TCP packet on it at
// once, and at SIGTERM or SIGINT exits 1 when there was any.
#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr std::uint8_t kTcp = 6;
constexpr std::uint8_t kUdp = 17;

// "udp 192.0.2.1:2302" for a UDP or TCP packet; nothing for the link's own
// chatter (neighbour discovery, MLD), which the kernel sends by itself.
std::optional<std::string> describe(const std::uint8_t *packet, std::size_t size, std::uint16_t protocol)
{
    int family = 0;
    const std::uint8_t *destination = nullptr;
    std::uint8_t transport = 0;
    std::size_t headerSize = 0;
    if (protocol == ETH_P_IP && size >= 20) {
        family = AF_INET;
        // The IPv4 header length is the low nibble of byte 0 in 32-bit words. 0x45 gives 20 bytes,
        // which puts the destination port at bytes 22 and 23.
        headerSize = static_cast<std::size_t>(packet[0] & 0x0f) * 4;
        transport = packet[9];
        destination = packet + 16;
    } else if (protocol == ETH_P_IPV6 && size >= 40) {
        family = AF_INET6;
        headerSize = 40;
        // Only the next-header byte of the fixed IPv6 header is read.
        transport = packet[6];
        destination = packet + 24;
    }
    if (!destination || (transport != kUdp && transport != kTcp))
        return std::nullopt;
    char address[INET6_ADDRSTRLEN] = {};
    inet_ntop(family, destination, address, sizeof address);
    std::string port = "?";
    // Bytes 2 and 3 of both UDP and TCP headers hold the destination port, big-endian; a packet
    // too short for them shows "?".
    if (size >= headerSize + 4)
        port = std::to_string(packet[headerSize + 2] << 8 | packet[headerSize + 3]);
    const std::string host = family == AF_INET6 ? "[" + std::string(address) + "]" : address;
    return std::string(transport == kUdp ? "udp " : "tcp ") + host + ":" + port;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: garrison-leakwatch INTERFACE READY-FILE\n");
        return 2;
    }
    const unsigned index = if_nametoindex(argv[1]);
    // A SOCK_DGRAM packet socket that sees every protocol, bound below to the one interface.
    const int raw = socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_ALL));
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_ALL);
    link.sll_ifindex = static_cast<int>(index);
    if (index == 0 || raw < 0 || bind(raw, reinterpret_cast<sockaddr *>(&link), sizeof link) != 0) {
        std::fprintf(stderr, "garrison-leakwatch: cannot watch %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    // The stop signals are blocked before signalfd is created, so they arrive as a readable
    // descriptor instead of ending the process, and the summary can still print.
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    const int stopped = signalfd(-1, &stops, 0);
    // The ready file is written only after the socket is bound and the signals are caught, so
    // whoever waits for it knows watching has begun. It holds the pid to signal.
    std::ofstream(argv[2]) << getpid() << '\n';

    std::map<std::string, int> leaks;
    std::array<std::uint8_t, 65536> packet{};
    std::array<pollfd, 2> waits{{{raw, POLLIN, 0}, {stopped, POLLIN, 0}}};
    // A poll interrupted by a signal goes round again; any other poll error ends the loop and
    // reports what was seen.
    while (poll(waits.data(), waits.size(), -1) >= 0 || errno == EINTR) {
        if (waits[1].revents)
            break;
        if (!waits[0].revents)
            continue;
        sockaddr_ll from{};
        socklen_t fromSize = sizeof from;
        const auto got = recvfrom(raw, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
        // Only packets this host sends out on the link count; incoming ones are skipped.
        if (got <= 0 || from.sll_pkttype != PACKET_OUTGOING)
            continue;
        if (const auto leak = describe(packet.data(), static_cast<std::size_t>(got), ntohs(from.sll_protocol))) {
            // Each distinct description is printed once, when first seen, and counted from then
            // on.
            if (leaks[*leak]++ == 0)
                std::fprintf(stderr, "LEAK: a packet left loopback: %s\n", leak->c_str());
        }
    }
    if (leaks.empty())
        return 0;
    std::fprintf(stderr, "LEAK: packets that left loopback during the run:\n");
    for (const auto &[leak, count] : leaks)
        std::fprintf(stderr, "  %s  x%d\n", leak.c_str(), count);
    // Exit 1 with leaks, 0 without, 2 for usage or setup errors.
    return 1;
}
