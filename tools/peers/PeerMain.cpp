// SPDX-License-Identifier: GPL-3.0-or-later
#include "peers/PeerMain.h"

#include <arpa/inet.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

namespace garrison::peers {

namespace {

// The signal handlers write this and serveUntilStopped reads it; volatile sig_atomic_t is the type
// a handler may portably write.
volatile std::sig_atomic_t g_stop = 0;

} // namespace

// getline keeps empty parts between separators but not a trailing one: "a,,b," gives "a", "", "b",
// and empty text gives no parts.
std::vector<std::string> splitOn(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

std::uint32_t parseBindAddress(const std::string &text, const std::string &option)
{
    std::uint32_t address = 0;
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        throw CLI::ValidationError(option, "not an IPv4 address: " + text);
    return address;
}

void serveUntilStopped(double seconds)
{
    // Captureless lambdas convert to plain handler pointers. Sleeping in 50 ms steps notices a
    // signal or the deadline within about 50 ms, and seconds at or below 0 sets no deadline.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!g_stop && (seconds <= 0 || std::chrono::steady_clock::now() < until))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace garrison::peers
