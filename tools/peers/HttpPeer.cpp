// SPDX-License-Identifier: GPL-3.0-or-later
#include "peers/HttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <strings.h>

namespace garrison::peers {

// Binds to the loopback address only. With port 0 the kernel picks a free port, and getsockname
// reads it back into m_port so that url() and port() report the real one.
HttpPeer::HttpPeer(std::uint16_t port)
{
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    // SO_REUSEADDR lets a fixed port be bound again right after an earlier listener on it closed,
    // while its old connections still linger.
    setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(m_socket, 16) != 0)
        throw std::runtime_error("cannot listen");
    socklen_t length = sizeof address;
    getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The acceptor polls with a 50 ms timeout instead of blocking in accept, so it sees m_stop
    // within about 50 ms and the destructor's join returns. Each accepted client gets its own
    // thread, so a slow or stalled answer never holds up the others.
    m_thread = std::thread([this] {
        while (!m_stop) {
            pollfd wait{m_socket, POLLIN, 0};
            if (poll(&wait, 1, 50) <= 0)
                continue;
            const int client = accept(m_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            // Counted before anything is read, so clients that hang up without a request still
            // count.
            ++m_connections;
            std::lock_guard guard(m_lock);
            m_clients.emplace_back([this, client] { serve(client); });
        }
    });
}

// m_stop is set first so that the accept loop and any stalled or endless serve() loops end. The
// acceptor is joined before the clients so m_clients stops growing before it is walked. The
// listening socket closes last.
HttpPeer::~HttpPeer()
{
    m_stop = true;
    m_thread.join();
    for (auto &client : m_clients)
        client.join();
    close(m_socket);
}

// Replaces any route already at path. serve() copies the route under the same lock, so the change
// applies to lookups made after this returns.
void HttpPeer::route(const std::string &path, Route route)
{
    std::lock_guard guard(m_lock);
    m_routes[path] = std::move(route);
}

std::string HttpPeer::url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> HttpPeer::requests() const
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> paths;
    for (const auto &request : m_requests)
        paths.push_back(request.path);
    return paths;
}

std::vector<HttpPeer::Request> HttpPeer::requestLog() const
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

namespace {

// The value of a header of the request, empty without it.
std::string headerOf(const std::string &request, const std::string &name)
{
    // Starts after the request line's CRLF, so the request line is never taken for a header. Each
    // line needs the name, in any case, directly before the colon, so "Range" matches neither
    // "If-Range:" nor "Range-X:". Spaces after the colon are skipped: "Range: bytes=10-" gives
    // "bytes=10-".
    std::size_t at = request.find("\r\n");
    while (at != std::string::npos && at + 2 < request.size()) {
        const std::size_t end = request.find("\r\n", at + 2);
        const std::string line = request.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        const auto colon = line.find(':');
        if (colon != std::string::npos && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
            colon == name.size())
            return line.substr(line.find_first_not_of(' ', colon + 1));
        at = end;
    }
    return {};
}

} // namespace

void HttpPeer::serve(int client)
{
    const int serving = ++m_serving;
    int most = m_mostAtOnce;
    // compare_exchange_weak reloads most on failure, so the loop ends once m_mostAtOnce holds this
    // thread's count or a higher one stored by another thread.
    while (serving > most && !m_mostAtOnce.compare_exchange_weak(most, serving)) {
    }
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the headers, or until EOF or an error; whatever arrived
    // is still answered.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const auto count = read(client, buffer, sizeof buffer);
        if (count <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(count));
    }
    const auto start = request.find(' ') + 1;
    // The path is the second word of the request line: "GET /a.bin HTTP/1.0" gives "/a.bin".
    const std::string path = request.substr(start, request.find(' ', start) - start);
    const Request asked{path, headerOf(request, "Range"), headerOf(request, "If-Range")};
    Route route;
    bool known = false;
    bool faulty = true;
    {
        std::lock_guard guard(m_lock);
        // Logged before the lookup, so unknown paths are recorded too.
        m_requests.push_back(asked);
        const auto found = m_routes.find(path);
        known = found != m_routes.end();
        if (known) {
            route = found->second;
            // faults -1 makes every answer faulty and is never decremented. A positive count drops
            // by one per answer, so 1 gives a single faulty answer. At 0 the answer is not faulty,
            // and stallAfter and closeAfter are cleared below.
            faulty = found->second.faults != 0;
            if (found->second.faults > 0)
                --found->second.faults;
        }
    }
    if (!known)
        route.status = 404;
    if (!faulty) {
        route.stallAfter = std::string::npos;
        route.closeAfter = std::string::npos;
    }
    // A part from "bytes=N-" while the validator is still the one asked
    // about; as real servers do, a weak ETag never matches an If-Range.
    const bool strongEtag = !route.etag.empty() && !route.etag.starts_with("W/");
    // Without If-Range the range always applies. Otherwise If-Range must equal the strong ETag or
    // the Last-Modified text exactly, and a mismatch sends the whole body with 200.
    const bool sameFile = asked.ifRange.empty() || (strongEtag && asked.ifRange == route.etag) ||
                          (!route.lastModified.empty() && asked.ifRange == route.lastModified);
    std::string contentRange;
    if (route.ranges && route.status == 200 && asked.range.starts_with("bytes=") && asked.range.ends_with("-") &&
        sameFile) {
        const std::size_t from = std::stoul(asked.range.substr(6));
        const std::size_t size = route.body.size();
        if (from >= size) {
            route.status = 416;
            contentRange = "bytes */" + std::to_string(size);
        } else {
            route.status = 206;
            contentRange =
                "bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" + std::to_string(size);
            route.body = route.body.substr(from);
        }
    }
    std::string head = "HTTP/1.0 " + std::to_string(route.status) + (route.status < 400 ? " OK" : " Error") + "\r\n";
    if (!route.location.empty())
        head += "Location: " + route.location + "\r\n";
    if (!route.etag.empty())
        head += "ETag: " + route.etag + "\r\n";
    if (!route.lastModified.empty())
        head += "Last-Modified: " + route.lastModified + "\r\n";
    if (!contentRange.empty())
        head += "Content-Range: " + contentRange + "\r\n";
    // Endless routes announce no length, so the client reads until the connection closes.
    if (!route.endless)
        head += "Content-Length: " + std::to_string(route.status == 416 ? 0 : route.body.size()) + "\r\n";
    head += "\r\n";
    const auto sendAll = [&](const char *data, std::size_t size) {
        return send(client, data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
    };
    // A body goes only with a status below 300 and a head that was fully sent, so redirects, 416
    // and errors send just the head.
    const bool bodyFollows = sendAll(head.data(), head.size()) && route.status < 300;
    if (bodyFollows && route.endless) {
        // MSG_NOSIGNAL turns a closed client into a failed send instead of SIGPIPE, which ends
        // this loop. An empty body never starts it.
        while (!m_stop && !route.body.empty() && sendAll(route.body.data(), route.body.size())) {
        }
    } else if (bodyFollows) {
        // At least 1, so that the loop always advances.
        const std::size_t block = std::max<std::size_t>(route.blockSize, 1);
        for (std::size_t at = 0; at < route.body.size() && !m_stop; at += block) {
            // Both limits are checked only at block starts. With 4096-byte blocks and closeAfter
            // 5000, 8192 bytes go out before the hangup.
            if (at >= route.closeAfter)
                break;
            if (at >= route.stallAfter) {
                // A stall keeps the connection open and silent until the peer is destroyed.
                while (!m_stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                break;
            }
            if (at > 0)
                std::this_thread::sleep_for(route.blockDelay);
            const std::size_t size = std::min(block, route.body.size() - at);
            // Served once the last block leaves: the client may ask again at once.
            const bool last = at + size == route.body.size();
            if (last)
                --m_serving;
            const bool sent = sendAll(route.body.data() + at, size);
            // m_serving drops exactly once on every path: the last block already did it, a failed
            // send does it here, and the other paths reach the end.
            if (last || !sent) {
                if (!last)
                    --m_serving;
                close(client);
                return;
            }
        }
    }
    --m_serving;
    close(client);
}

} // namespace garrison::peers
