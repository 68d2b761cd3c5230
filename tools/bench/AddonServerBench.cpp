// SPDX-License-Identifier: GPL-3.0-or-later
// garrison-bench-aaserver: garrison-aaserver serving a list of 5,000 packages
// to 1,000 clients that all ask at once, on loopback. Each client speaks the
// protocol as the program does (list request with the password, send-list,
// chunks checked and kept by the program's own chunk table, re-requests of
// lost ones) from a socket of its own address, but leaves unpacking the list
// until the clock has stopped: on one machine the clients' own work would be
// measured instead of the server's. Goal: every client holds every chunk
// within 2 s; then every list must unpack to the same bytes. Also prints how
// long the server took to read the 5,000 zips and its memory.
//
// usage: garrison-bench-aaserver [PACKAGES [CLIENTS]]
#include "common/ByteReader.h"
#include "common/LittleEndian.h"
#include "monitor/AutoAddonPackets.h"
#include "monitor/ListChunks.h"
#include "platform/Tick.h"

#include <arpa/inet.h>
#include <minizip/zip.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace garrison;
namespace fs = std::filesystem;

namespace {

constexpr const char *kServerAddress = "127.0.0.77";
constexpr std::uint16_t kGamePort = 2302;

void writeZips(const fs::path &folder, int packages)
{
    if (fs::exists(folder / ".complete"))
        return;
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < packages; ++i) {
        const std::string zipPath = (folder / ("pack" + std::to_string(i) + ".zip")).string();
        zipFile zip = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
        const std::string name = "addons/addon_" + std::to_string(i) + "_of_the_evening_server.pbo";
        const std::string content = "add-on " + std::to_string(i) + std::string(200, static_cast<char>('a' + i % 26));
        zip_fileinfo info{};
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
        zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
        zipClose(zip, nullptr);
    }
    std::ofstream(folder / ".complete") << "";
}

std::string readAll(const fs::path &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the kernel says of a process's memory: VmHWM and VmRSS in KiB.
std::string memoryOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line, result;
    while (std::getline(in, line)) {
        if (line.starts_with("VmHWM") || line.starts_with("VmRSS"))
            result += (result.empty() ? "" : ", ") + line.substr(0, line.find(':')) + " " +
                      std::to_string(std::atol(line.substr(line.find(':') + 1).c_str()) / 1024) + " MiB";
    }
    return result;
}

std::vector<std::uint8_t> request(std::uint16_t code, const std::string &tail = {})
{
    std::vector<std::uint8_t> bytes;
    appendLittleEndian(bytes, kProtocolVersion);
    appendLittleEndian(bytes, code);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

struct Client {
    int fd = -1;
    std::uint16_t serverPort = 0; // 0 until the announcement
    ListChunks chunks;
    std::uint32_t lastHeard = 0;
    bool done = false;

    void send(const sockaddr_in &to, const std::vector<std::uint8_t> &bytes) const
    {
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    }
    // True when this datagram made the list whole.
    bool take(std::span<const std::uint8_t> datagram, sockaddr_in from, std::uint32_t now)
    {
        lastHeard = now;
        const ByteReader reader(datagram);
        if (serverPort == 0 && reader.at<std::uint16_t>(0) == kListAnnouncement &&
            datagram.size() >= kShortAnnouncementLength) {
            serverPort = ntohs(from.sin_port);
            chunks.reset(reader.at<std::uint16_t>(2));
            send(from, request(kSendListRequest));
            return false;
        }
        return serverPort != 0 && chunks.store(datagram) && chunks.complete();
    }
    // After a second of silence, as the program does after its own wait: what is missing is asked again.
    void askAgain(const sockaddr_in &server, std::uint32_t now)
    {
        if (now - lastHeard < 1000)
            return;
        lastHeard = now;
        if (serverPort == 0) {
            send(server, request(kListRequest, std::string("pw") + '\0'));
            return;
        }
        for (std::size_t number = 0; number < chunks.expected(); ++number) {
            if (chunks.has(number))
                continue;
            std::vector<std::uint8_t> again = request(kChunkReRequest);
            appendLittleEndian(again, static_cast<std::uint16_t>(number));
            send(server, again);
        }
    }
};

// A socket of its own loopback address, with room for a whole list: one
// process stands in for a thousand machines, each with its own buffer, each
// in a /24 of its own (the server holds only a few sessions of one network).
int clientSocket(int index)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int room = 8 << 20;
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    const std::string address = "127." + std::to_string(2 + index / 250) + "." + std::to_string(index % 250) + ".1";
    inet_pton(AF_INET, address.c_str(), &self.sin_addr);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&self), sizeof self) != 0) {
        std::perror(("bind " + address).c_str());
        std::exit(1);
    }
    return fd;
}

} // namespace

int main(int argc, char **argv)
{
    const int packages = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int clientCount = argc > 2 ? std::atoi(argv[2]) : 1000;
    const fs::path work = fs::temp_directory_path() / "garrison-bench-aaserver";
    const fs::path zips = work / ("zips" + std::to_string(packages));
    writeZips(zips, packages);
    const fs::path log = work / "aaserver.log";
    fs::remove(log);

    const fs::path program = fs::canonical("/proc/self/exe").parent_path() / "../../src/aaserver/garrison-aaserver";
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string logPath = log.string(), zipsPath = zips.string(),
                          game = std::string(kServerAddress) + ":2302";
        freopen(logPath.c_str(), "w", stdout);
        execl(program.c_str(), program.c_str(), "--zips", zipsPath.c_str(), "--base-url", "http://example.org/zips/",
              "--game", game.c_str(), "--password", "pw", "--bind", kServerAddress, static_cast<char *>(nullptr));
        std::_Exit(127);
    }
    while (readAll(log).find("serving") == std::string::npos) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "garrison-aaserver ended:\n%s", readAll(log).c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double reading = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::vector<Client> clients(static_cast<std::size_t>(clientCount));
    const int poller = epoll_create1(EPOLL_CLOEXEC);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(kGamePort + 20);
    inet_pton(AF_INET, kServerAddress, &server.sin_addr);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        clients[i].fd = clientSocket(static_cast<int>(i));
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = i;
        epoll_ctl(poller, EPOLL_CTL_ADD, clients[i].fd, &event);
    }

    const auto askedAt = std::chrono::steady_clock::now();
    for (auto &client : clients) {
        client.lastHeard = tickCount();
        client.send(server, request(kListRequest, std::string("pw") + '\0'));
    }
    int remaining = clientCount;
    std::vector<std::uint8_t> buffer(65536);
    std::vector<epoll_event> events(256);
    while (remaining > 0 && std::chrono::steady_clock::now() - askedAt < std::chrono::seconds(60)) {
        const int ready = epoll_wait(poller, events.data(), static_cast<int>(events.size()), 50);
        const std::uint32_t now = tickCount();
        for (int e = 0; e < ready; ++e) {
            Client &client = clients[events[static_cast<std::size_t>(e)].data.u64];
            while (true) {
                sockaddr_in from{};
                socklen_t fromSize = sizeof from;
                const ssize_t got = recvfrom(client.fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                             reinterpret_cast<sockaddr *>(&from), &fromSize);
                if (got < 0)
                    break;
                if (!client.done && client.take({buffer.data(), static_cast<std::size_t>(got)}, from, now)) {
                    client.done = true;
                    --remaining;
                }
            }
        }
        for (auto &client : clients) {
            if (!client.done)
                client.askAgain(server, now);
        }
    }
    const double serving = std::chrono::duration<double>(std::chrono::steady_clock::now() - askedAt).count();
    const std::string memory = memoryOf(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);

    // Every list whole and the same bytes as the first.
    std::optional<std::vector<std::uint8_t>> first;
    int same = 0;
    for (auto &client : clients) {
        const auto list = client.done ? client.chunks.assemble() : std::nullopt;
        if (!first)
            first = list;
        same += list && list == first ? 1 : 0;
        close(client.fd);
    }
    const std::size_t listBytes = first ? first->size() : 0;
    const std::size_t chunkCount = clients.front().chunks.expected();
    std::printf("garrison-aaserver: %d zips read in %.3f s; %s\n", packages, reading, memory.c_str());
    std::printf("garrison-aaserver: a list of %d packages (%zu KiB unpacked, %zu chunks) to %d clients at "
                "once: %d whole and the same in %.3f s (at most 2 wanted)\n",
                packages, listBytes / 1024, chunkCount, clientCount, same, serving);
    return same == clientCount ? 0 : 1;
}
