// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MasterClient.h"

#include "monitor/MasterListCipher.h"
#include "monitor/MasterValidate.h"
#include "platform/HostLookup.h"
#include "platform/TcpStream.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace garrison {

namespace {

constexpr std::string_view kSecure = "\\secure\\";
constexpr std::size_t kChallengeSize = 6;
// A greeting is a few dozen bytes; a list of 65,536 servers under 400 KB.
constexpr std::size_t kMaxGreeting = 4096;
constexpr std::size_t kMaxReply = kMaxListedServers * 6 + 4096;
// How long a master asked in clear after the encrypted exchange failed gets
// for its first byte: a master that knows the plain exchange answers at
// once; the community's master holds such a request without a byte.
constexpr std::chrono::seconds kFallBackWait{2};

Failure withPlace(const MasterRequest &request, const Failure &failure, const char *when)
{
    return Failure::because("master " + request.host + ":" + std::to_string(request.port) + ": " + when + failure.why(),
                            failure.error());
}

// The challenge: the six bytes after "\secure\", whatever they are (a
// backslash among them too).
std::optional<std::string> challengeIn(const std::string &greeting)
{
    const std::size_t at = greeting.find(kSecure);
    if (at == std::string::npos || greeting.size() - at - kSecure.size() < kChallengeSize)
        return std::nullopt; // the rest may still come
    return greeting.substr(at + kSecure.size(), kChallengeSize);
}

// A master asked for the encrypted list may still answer in clear: a
// refusal, a plain list, or a list ended by "\final\".
bool inClear(std::string_view reply)
{
    return reply.starts_with('\\') || reply.ends_with(kMasterListEnd);
}

// The servers of an encrypted reply, which the close ended.
Failure parseEncrypted(std::string_view reply, std::string_view gameKey, std::vector<ListedServer> &servers)
{
    std::optional<std::string> list = decryptMasterList(reply, gameKey);
    if (!list)
        return Failure::because("the master's encrypted list cannot be read (" + std::to_string(reply.size()) +
                                " bytes)");
    if (!list->ends_with(kMasterListEnd))
        *list += kMasterListEnd;
    return parseMasterList(*list, servers);
}

struct Attempt {
    MasterReply reply;
    bool closedAfterValidate = false; // without a byte
    bool noReply = false;             // not a byte after the request: closed, or the wait ended
};

// One connection. firstByteWait: how long the reply's first byte is waited for, when less than the timeout.
Attempt ask(const MasterRequest &request, std::uint32_t address, MasterExchange exchange,
            std::optional<std::chrono::milliseconds> firstByteWait = std::nullopt)
{
    Attempt attempt;
    MasterReply &reply = attempt.reply;
    reply.master = address;
    const auto deadline = TcpStream::Clock::now() + request.timeout;
    TcpStream stream(deadline);
    if (Failure failed = stream.connect(address, request.port)) {
        reply.failure = withPlace(request, failed, "cannot connect: ");
        return attempt;
    }
    std::string greeting;
    std::optional<std::string> challenge;
    while (!(challenge = challengeIn(greeting))) {
        bool closed = false;
        if (Failure failed = stream.receiveSome(greeting, closed)) {
            reply.failure = withPlace(request, failed, "no greeting: ");
            return attempt;
        }
        if (closed || greeting.size() > kMaxGreeting) {
            reply.failure =
                withPlace(request, Failure::because(closed ? "closed before its greeting" : "sent garbage"), "");
            return attempt;
        }
    }
    const bool encrypted = exchange == MasterExchange::Encrypted;
    std::string answer = "\\gamename\\" + request.game + "\\gamever\\1.99\\location\\0";
    const std::string validate = masterValidate(*challenge, request.gameKey, exchange);
    if (!validate.empty())
        answer += "\\validate\\" + validate;
    if (encrypted)
        answer += "\\enctype\\2";
    answer += "\\final\\\\queryid\\1.1\\list\\cmp\\gamename\\" + request.game + "\\final\\";
    if (Failure failed = stream.sendAll(answer)) {
        reply.failure = withPlace(request, failed, "cannot send the request: ");
        return attempt;
    }
    if (firstByteWait)
        stream.setDeadline(std::min(deadline, TcpStream::Clock::now() + *firstByteWait));
    std::string list;
    bool closed = false;
    while (!closed && !masterListComplete(list)) {
        const Failure failed = stream.receiveSome(list, closed);
        attempt.noReply = list.empty();
        if (failed) {
            reply.failure = withPlace(request, failed, "while reading the list: ");
            return attempt;
        }
        stream.setDeadline(deadline);
        if (list.size() > kMaxReply) {
            reply.failure = withPlace(
                request,
                Failure::because("the master listed more than " + std::to_string(kMaxListedServers) + " servers"), "");
            return attempt;
        }
    }
    reply.refused = isMasterRefusal(list);
    attempt.closedAfterValidate = list.empty() && !validate.empty();
    Failure parsed = encrypted && !list.empty() && !inClear(list) ? parseEncrypted(list, request.gameKey, reply.servers)
                                                                  : parseMasterList(list, reply.servers);
    if (parsed)
        reply.failure = withPlace(request, parsed, "");
    else
        reply.exchange = exchange;
    return attempt;
}

} // namespace

MasterReply fetchMasterList(const MasterRequest &request)
{
    const auto address = resolveIpv4(request.host);
    if (!address) {
        MasterReply reply;
        reply.failure = Failure::because("master " + request.host + ": the name cannot be resolved");
        return reply;
    }
    Attempt attempt = ask(request, *address, request.exchange.value_or(MasterExchange::Encrypted));
    // A master that knows only the plain exchange takes the mixed validate
    // for a wrong one. If asking in clear brings nothing either, the key was wrong.
    if (attempt.closedAfterValidate && !request.exchange) {
        Attempt plain = ask(request, *address, MasterExchange::Plain, kFallBackWait);
        if (!plain.noReply)
            attempt = std::move(plain);
    }
    if (attempt.closedAfterValidate) {
        // What the community's masters do with a wrong key.
        attempt.reply.refused = true;
        attempt.reply.failure =
            withPlace(request,
                      Failure::because("the master closed the connection after the validate (wrong key for " +
                                       request.game + "?)"),
                      "");
    }
    return attempt.reply;
}

} // namespace garrison
