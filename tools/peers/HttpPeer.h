// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace garrison::peers {

// A small HTTP/1.0 server on 127.0.0.1 for the download tests and the demo:
// each path answers with a body, an error status, a redirect, or a body that
// stops coming after its first bytes.
class HttpPeer {
public:
    struct Route {
        int status = 200;
        std::string body;
        std::string location;                       // for a redirect
        std::size_t stallAfter = std::string::npos; // bytes sent before going quiet
        std::chrono::milliseconds blockDelay{0};    // between 4096-byte blocks
        bool endless = false;                       // the body again and again, no length announced
        std::size_t closeAfter = std::string::npos; // bytes sent before hanging up, the whole length announced
        std::string etag{};                         // sent as ETag when set
        bool ranges = false;                        // answers Range (and If-Range on the ETag) with a part
        int faults = -1;                            // answers that stall or hang up; -1: every one
        std::size_t blockSize = 4096;               // bytes sent at a time: 1 and a delay make a trickle
        std::string lastModified{};                 // sent as Last-Modified when set
    };
    // What a request asked for beyond its path.
    struct Request {
        std::string path;
        std::string range;   // the Range header, empty without one
        std::string ifRange; // the If-Range header
    };

    // port 0: any free port.
    explicit HttpPeer(std::uint16_t port = 0);
    ~HttpPeer();

    void route(const std::string &path, Route route);
    std::string url(const std::string &path) const;
    std::uint16_t port() const { return m_port; }
    std::vector<std::string> requests() const;
    std::vector<Request> requestLog() const;
    // Connections accepted, whether or not they made a request.
    int connections() const { return m_connections; }
    // The most requests served at one time.
    int mostAtOnce() const { return m_mostAtOnce; }

private:
    void serve(int client);

    int m_socket = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_serving{0};
    std::atomic<int> m_mostAtOnce{0};
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::map<std::string, Route> m_routes;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_clients;
};

} // namespace garrison::peers
