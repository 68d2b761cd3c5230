// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "aaserver/ZipCatalogue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace garrison {

// What garrison-aaserver serves and where: its config file, or the same
// settings given as flags.
struct AaServerConfig {
    std::string game;     // HOST:PORT of the game server beside it
    std::string password; // the game server's
    std::string bind = "0.0.0.0";
    std::uint16_t port = 0; // 0: the game port + 20, where clients look first
    // What one client address may be sent a minute: enough for several whole
    // lists, and all that a spoofed flood can send its victim; a /24 network
    // (a spoofer's victims side by side) is sent a few clients' worth, and
    // the server in all its own share of a game server's uplink.
    std::uint32_t rateLimitKib = 1024;
    std::uint32_t networkRateLimitKib = 4096;
    std::uint32_t totalRateLimitKib = 65536;
    CatalogueSettings catalogue;
};

// Reads the INI file into config (keys it does not set keep their values).
// False, with the reason in error, for an unreadable file, a bad line, an
// unknown key or a bad value.
bool loadAaServerConfig(const std::string &path, AaServerConfig &config, std::string &error);

// What the server would refuse to start with, one line each; nothing when it can start.
// Without the game server only the list can be checked.
std::vector<std::string> aaServerConfigProblems(const AaServerConfig &config);

// What a blank password leaves open, to be said at every start and check; empty with a password.
std::string blankPasswordWarning(const AaServerConfig &config);

} // namespace garrison
