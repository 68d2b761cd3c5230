// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CentralCommands.h"

#include "cli/AddressArgument.h"
#include "cli/JsonText.h"
#include "cli/SecondsOption.h"
#include "common/DisplayText.h"
#include "common/GameCodePage.h"
#include "monitor/MonitorEndpoint.h"
#include "platform/HostLookup.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <iostream>
#include <thread>

namespace garrison::cli {

namespace {

// Waits 3 seconds unless --seconds says otherwise.
struct CentralOptions {
    std::string address;
    double seconds = 3;
    bool json = false;
};

// Sends one request to the central server and collects answers until done()
// says so or the time is up.
template <typename Request>
bool askCentral(const CentralOptions &options, StatusStore &status, const std::function<bool()> &done)
{
    // An address without a port gets kCentralServerPort.
    const auto central = resolveAddressArgument(options.address, kCentralServerPort);
    if (!central)
        return false;
    // The endpoint writes the answers into status; readers take status.lock.
    MonitorEndpoint endpoint(status);
    if (!endpoint.create()) {
        std::cerr << "garrison-cli: cannot open a UDP socket\n";
        return false;
    }
    endpoint.start();
    endpoint.post(Request{central->address, central->port});
    // Checks done() every 50 ms until the deadline. It returns true even when nothing came back,
    // so callers inspect status themselves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.seconds);
    while (std::chrono::steady_clock::now() < deadline && !done())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
}

int runNews(const CentralOptions &options)
{
    StatusStore status;
    const auto answered = [&] {
        std::lock_guard guard(status.lock);
        return status.newsAnswers > 0;
    };
    if (!askCentral<NewsRequest>(options, status, answered))
        return 2;
    // Checked once more after the wait, because the loop also ends when the deadline passes.
    if (!answered()) {
        std::cerr << "garrison-cli: no news from " << options.address << " within " << options.seconds << " seconds\n";
        return 1;
    }
    std::lock_guard guard(status.lock);
    const NewsAnswer &news = status.news;
    // ordered_json keeps the keys in this order for both the JSON and the text output.
    const nlohmann::ordered_json json = {
        {"picture_url", gameTextToUtf8(news.pictureUrl)},
        {"news_text", gameTextToUtf8(news.newsText)},
        {"link", gameTextToUtf8(news.link)},
        {"upgrade_available", news.upgradeAvailable},
    };
    if (options.json) {
        std::cout << jsonText(json) << "\n";
        return 0;
    }
    for (const auto &[key, value] : json.items())
        std::cout << key << ": " << (value.is_string() ? terminalText(value.get<std::string>()) : jsonText(value, -1))
                  << "\n";
    return 0;
}

int runBrowse(const CentralOptions &options)
{
    StatusStore status;
    // The list arrives in as many datagrams as it needs: wait the whole time.
    if (!askCentral<BrowserRequest>(options, status, [] { return false; }))
        return 2;
    std::lock_guard guard(status.lock);
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    // Bit 1 of flags picks Flashpoint Resistance; without it the game is Operation Flashpoint.
    for (const auto &entry : status.browserList) {
        json.push_back({{"address", dottedAddress(entry.address) + ":" + std::to_string(entry.port)},
                        {"players", entry.players},
                        {"game", (entry.flags & 1) ? "Flashpoint Resistance" : "Operation Flashpoint"},
                        {"name", gameTextToUtf8(entry.name)}});
    }
    if (options.json) {
        std::cout << jsonText(json) << "\n";
    } else {
        for (const auto &entry : json)
            std::cout << entry["address"].get<std::string>() << "  " << entry["players"] << " players  "
                      << entry["game"].get<std::string>() << "  " << terminalText(entry["name"].get<std::string>())
                      << "\n";
    }
    // An empty list still prints "[]" with --json, and then gives exit code 1.
    if (status.browserList.empty()) {
        std::cerr << "garrison-cli: no servers from " << options.address << " within " << options.seconds
                  << " seconds\n";
        return 1;
    }
    return 0;
}

void addCentralCommand(CLI::App &app, const char *name, const char *description, int &exitCode,
                       int (*run)(const CentralOptions &))
{
    // Shared with the callback, so the bound options outlive this function until CLI11 runs the
    // command.
    auto options = std::make_shared<CentralOptions>();
    auto *command = app.add_subcommand(name, description);
    command->add_option("address", options->address, "HOST[:PORT] of the central server (port 48124 when left out)")
        ->required();
    // The wait must pass both waitSeconds and CLI::PositiveNumber.
    command->add_option("--seconds", options->seconds, "how long to wait for answers")
        ->check(waitSeconds())
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    command->add_flag("--json", options->json, "print JSON");
    command->callback([options, run, &exitCode] { exitCode = run(*options); });
}

} // namespace

void addNewsCommand(CLI::App &app, int &exitCode)
{
    addCentralCommand(app, "news", "Ask the central server for the news: picture, text and link", exitCode, runNews);
}

void addBrowseCommand(CLI::App &app, int &exitCode)
{
    addCentralCommand(app, "browse", "List the servers with an Auto-Addon server that the central server knows",
                      exitCode, runBrowse);
}

} // namespace garrison::cli
