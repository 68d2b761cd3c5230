// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/ServerSurvey.h"

#include "monitor/GameSpyFragments.h"
#include "monitor/QueryPackets.h"
#include "platform/UdpSocket.h"

#include <algorithm>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace garrison {

namespace {

using Clock = std::chrono::steady_clock;

// Datagrams read in one go before the deadlines and the cancel are looked at again.
constexpr int kReadsPerTurn = 256;

// The address goes in bits 16 to 47 and the port in the low 16 bits, so each pair has its own key.
// For example, 0x0A000001 with port 27015 (0x6987) gives 0x0A0000016987.
std::uint64_t endpointKey(std::uint32_t address, std::uint16_t port)
{
    return std::uint64_t{address} << 16 | port;
}

// One server in flight: tries counts the sends made so far, sentAt is the latest send, and
// fragments collects the status answer's pieces.
struct Asked {
    std::size_t row;
    Clock::time_point sentAt;
    int tries = 0;
    bool statusTaken = false;
    GameSpyFragments fragments;
};

class Survey {
public:
    Survey(const std::vector<ListedServer> &servers, const SurveyLimits &limits,
           const std::function<void(std::size_t, std::size_t)> &progress)
        : m_limits(limits), m_progress(progress), m_rows(servers.size())
    {
        for (std::size_t i = 0; i < servers.size(); ++i) {
            m_rows[i].listed = servers[i];
            // Both ports lead to the row. When two rows share an endpoint, or a row's two ports
            // are equal, emplace keeps the first entry, so answers go to the earlier row.
            m_byEndpoint.emplace(endpointKey(servers[i].address, servers[i].queryPort), i);
            m_byEndpoint.emplace(endpointKey(servers[i].address, servers[i].gamePort()), i);
        }
    }

    ~Survey()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }

    std::vector<SurveyedServer> run()
    {
        m_socket = openUdpSocket(0, 0, true);
        // Without a socket, every row comes back with asked = false.
        if (m_socket < 0)
            return std::move(m_rows);
        // Answers to a hundred servers may come at once.
        const int buffer = 8 << 20;
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        // A full bucket to start with: the first tenth of a second's packets go out at once.
        m_tokens = burst();
        m_lastRefill = Clock::now();
        const auto deadline = m_lastRefill + m_limits.deadline;
        // Each turn tops up the asks, waits for answers, then retries or gives up on servers whose
        // wait has run out. The loop ends when all rows are finished, on cancel, or at the
        // deadline.
        while (m_finished < m_rows.size() && !(m_limits.cancel && *m_limits.cancel) && Clock::now() < deadline) {
            askMore();
            waitAndRead();
            giveUpOrRetry();
        }
        return std::move(m_rows);
    }

private:
    // A burst of a tenth of a second at most, so that the cap holds over any second.
    double burst() const { return std::max(2.0, m_limits.packetsPerSecond / 10.0); }

    void refill()
    {
        const auto now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - m_lastRefill).count();
        m_lastRefill = now;
        // Tokens accrue at packetsPerSecond and are capped at burst(). At 2000 per second the cap
        // is 200, and 30 ms adds 60 tokens.
        m_tokens = std::min(burst(), m_tokens + seconds * m_limits.packetsPerSecond);
    }

    void send(const ListedServer &server)
    {
        sendDatagram(m_socket, server.address, server.queryPort, kGameSpyStatusQuery.data(),
                     kGameSpyStatusQuery.size());
        sendDatagram(m_socket, server.address, server.gamePort(), kSocketsInfoQuery.data(), kSocketsInfoQuery.size());
        // A server costs two tokens, one per query; both callers check for two tokens before
        // sending.
        m_tokens -= 2;
    }

    void askMore()
    {
        refill();
        // New servers are asked only while fewer than inFlight are pending and two tokens remain.
        while (m_next < m_rows.size() && m_asked.size() < m_limits.inFlight && m_tokens >= 2) {
            Asked asked{m_next++, Clock::now(), 1, false, {}};
            m_rows[asked.row].asked = true;
            send(m_rows[asked.row].listed);
            m_asked.push_back(std::move(asked));
        }
    }

    void waitAndRead()
    {
        auto until = Clock::now() + std::chrono::milliseconds(50);
        for (const auto &asked : m_asked)
            until = std::min(until, asked.sentAt + m_limits.wait);
        // While more servers could be asked, the wait is cut to 2 ms so the bucket refills and
        // askMore runs again soon. A negative remainder becomes a poll that does not block.
        if (m_next < m_rows.size() && m_asked.size() < m_limits.inFlight)
            until = std::min(until, Clock::now() + std::chrono::milliseconds(2));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd watched{m_socket, POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0)
            return;
        std::uint8_t datagram[kMaxDatagramBytes];
        // At most kReadsPerTurn datagrams per turn, so a steady flood cannot hold off the
        // deadline, cancel and retry checks.
        for (int read = 0; read < kReadsPerTurn; ++read) {
            std::uint32_t address = 0;
            std::uint16_t port = 0;
            const long count = receiveDatagram(m_socket, datagram, sizeof datagram, address, port);
            if (count < 0)
                break;
            take(std::span(datagram, static_cast<std::size_t>(count)), address, port);
        }
    }

    void take(std::span<const std::uint8_t> datagram, std::uint32_t address, std::uint16_t port)
    {
        const auto found = m_byEndpoint.find(endpointKey(address, port));
        if (found == m_byEndpoint.end())
            return;
        const auto asked =
            std::find_if(m_asked.begin(), m_asked.end(), [&](const Asked &a) { return a.row == found->second; });
        // A row is in m_asked only between its first send and finish(), so this drops answers
        // outside that span.
        if (asked == m_asked.end())
            return; // late, after the server was given up or finished
        SurveyedServer &row = m_rows[asked->row];
        if (!row.answered)
            row.ping = static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked->sentAt).count());
        const bool fromGamePort = port == row.listed.gamePort();
        if (fromGamePort && datagram.size() >= 2 &&
            static_cast<std::size_t>(datagram[0] | datagram[1] << 8) == datagram.size()) {
            row.takeInfoAnswer(datagram);
        } else if (!fromGamePort && !datagram.empty() && datagram[0] == '\\') {
            const std::string_view text(reinterpret_cast<const char *>(datagram.data()), datagram.size());
            if (const auto answer = asked->fragments.add(text)) {
                // An answer with a lost fragment is kept, and replaced should the fragment still come.
                row.takeStatusAnswer(*answer);
                // While the last answer still has a gap, the server stays in flight until its wait
                // runs out, leaving room for the missing fragment.
                asked->statusTaken = !asked->fragments.lastAnswerHasGap();
            }
        }
        // The status answer carries all a row needs; the info answer, when it comes, comes first.
        if (asked->statusTaken)
            finish(asked);
    }

    void finish(std::vector<Asked>::iterator asked)
    {
        // Erasing invalidates the iterators into m_asked, so giveUpOrRetry finds its place again
        // by index.
        m_asked.erase(asked);
        ++m_finished;
        if (m_progress)
            m_progress(m_finished, m_rows.size());
    }

    void giveUpOrRetry()
    {
        const auto now = Clock::now();
        for (auto asked = m_asked.begin(); asked != m_asked.end();) {
            if (now - asked->sentAt < m_limits.wait) {
                ++asked;
                continue;
            }
            // A server that answered the info query alone is kept with what it said.
            if (asked->tries < m_limits.tries && !m_rows[asked->row].answered && m_tokens >= 2) {
                ++asked->tries;
                asked->sentAt = now;
                send(m_rows[asked->row].listed);
                ++asked;
                continue;
            }
            if (asked->tries < m_limits.tries && !m_rows[asked->row].answered) {
                ++asked; // waits for the rate to allow the retry
                continue;
            }
            const std::size_t index = static_cast<std::size_t>(asked - m_asked.begin());
            finish(asked);
            asked = m_asked.begin() + static_cast<std::ptrdiff_t>(index);
        }
    }

    SurveyLimits m_limits;
    // This is a reference to the caller's function, which is valid because the Survey lives only
    // for the surveyServers call.
    const std::function<void(std::size_t, std::size_t)> &m_progress;
    std::vector<SurveyedServer> m_rows;
    std::unordered_map<std::uint64_t, std::size_t> m_byEndpoint;
    std::vector<Asked> m_asked;
    std::size_t m_next = 0;
    std::size_t m_finished = 0;
    int m_socket = -1;
    double m_tokens = 0;
    Clock::time_point m_lastRefill;
};

} // namespace

std::vector<SurveyedServer> surveyServers(const std::vector<ListedServer> &servers, const SurveyLimits &limits,
                                          const std::function<void(std::size_t, std::size_t)> &progress)
{
    // The temporary Survey is destroyed once run() returns, which closes its socket.
    return Survey(servers, limits, progress).run();
}

std::string unaskedText(const std::vector<SurveyedServer> &rows, std::chrono::seconds deadline)
{
    const auto unasked = std::count_if(rows.begin(), rows.end(), [](const SurveyedServer &row) { return !row.asked; });
    if (unasked == 0)
        return {};
    // One unasked server gives "server was"; any other count gives "servers were".
    return "the survey's " + std::to_string(deadline.count()) + " s passed before " + std::to_string(unasked) +
           (unasked == 1 ? " server was" : " servers were") + " asked";
}

} // namespace garrison
