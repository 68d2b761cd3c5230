// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/MasterCommand.h"

#include "app/CentralHost.h"
#include "cli/JsonText.h"
#include "cli/SecondsOption.h"
#include "common/DisplayText.h"
#include "common/GameCodePage.h"
#include "lang/LanguageLoader.h"
#include "monitor/GameStates.h"
#include "monitor/MasterClient.h"
#include "monitor/ServerSurvey.h"
#include "monitor/SurveyTargets.h"
#include "servers/LinuxSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>

namespace garrison::cli {

namespace {

// Filled by CLI11 while the command line is parsed and read only by runMaster. --survey-seconds
// only accepts 1 to 3600, so surveySeconds stays 0 only when the option is not given.
struct MasterOptions {
    std::string master;
    std::string game = "opflashr";
    bool noQuery = false;
    bool plain = false;
    bool json = false;
    // Seconds to wait for the master on each connection; runMaster turns it into milliseconds, so
    // 2.5 becomes 2500 ms.
    double seconds = 10;
    unsigned rate = 2000;
    int surveySeconds = 0; // 0: as garrison-linux.conf says
};

// Keys go in a fixed order. With queried false, only address and query_port are set. An unanswered
// server adds only answered=false. printRow relies on which keys are present to choose its line.
nlohmann::ordered_json rowJson(const SurveyedServer &row, bool queried, const LanguageTable &language)
{
    nlohmann::ordered_json json = {
        {"address", listedServerText(row.listed.address, row.listed.gamePort())},
        {"query_port", row.listed.queryPort},
    };
    if (!queried)
        return json;
    json["answered"] = row.answered;
    if (!row.answered)
        return json;
    json["name"] = gameTextToUtf8(row.name);
    json["game"] = row.gameName;
    json["players"] = row.players;
    json["max_players"] = row.maxPlayers;
    json["map"] = gameTextToUtf8(row.map);
    json["mission"] = gameTextToUtf8(row.mission);
    json["state"] = row.state;
    json["state_text"] = displayText(gameStateText(row.state, language));
    json["ping"] = row.ping;
    json["version"] = row.version;
    json["mods"] = gameTextToUtf8(row.mods);
    json["password"] = row.password;
    json["player_names"] = nlohmann::ordered_json::array();
    json["players_seen"] = nlohmann::ordered_json::array();
    // Each player appears twice: once in the flat name list and once as an object carrying score
    // and deaths.
    for (const auto &player : row.roster) {
        json["player_names"].push_back(gameTextToUtf8(player.name));
        json["players_seen"].push_back(
            {{"name", gameTextToUtf8(player.name)}, {"score", player.score}, {"deaths", player.deaths}});
    }
    return json;
}

// A missing "answered" key means --no-query, so only the address is printed. answered=false gives
// "no answer". Strings go through get so they print without JSON quotes; numbers are streamed as
// JSON.
void printRow(const nlohmann::ordered_json &row)
{
    std::cout << row["address"].get<std::string>();
    if (!row.contains("answered")) {
        std::cout << "\n";
        return;
    }
    if (!row["answered"].get<bool>()) {
        std::cout << "  no answer\n";
        return;
    }
    std::cout << "  " << row["players"] << "/" << row["max_players"] << "  " << row["name"].get<std::string>()
              << "  map " << row["map"].get<std::string>() << "  " << row["state_text"].get<std::string>() << "  "
              << row["ping"] << " ms  version " << row["version"].get<std::string>()
              << (row["password"].get<bool>() ? "  password" : "") << "\n";
}

// Exits with 2 for an address that does not parse, 1 when the master fails, and 0 otherwise, even
// if no server answered. Notes about skipped or late servers go to stderr, so JSON on stdout stays
// whole.
int runMaster(const MasterOptions &options)
{
    const auto master = parseHostAndPort(options.master, MasterRequest::kDefaultPort);
    if (!master) {
        std::cerr << "garrison-cli: \"" << options.master << "\" is no HOST[:PORT]\n";
        return 2;
    }
    MasterRequest request;
    request.host = master->host;
    request.port = master->port;
    request.game = options.game;
    const LinuxSettings settings = LinuxSettings::load();
    // The key for the chosen game name comes from garrison-linux.conf, read once here; the survey
    // deadline below comes from the same settings.
    request.gameKey = settings.masterKeyFor(request.game);
    // The cast truncates, so 0.0015 s becomes 1 ms.
    request.timeout = std::chrono::milliseconds(static_cast<long long>(options.seconds * 1000));
    if (options.plain)
        request.exchange = MasterExchange::Plain;
    const MasterReply reply = fetchMasterList(request);
    if (reply.failure) {
        std::cerr << "garrison-cli: " << reply.failure.why() << "\n";
        return 1;
    }
    std::vector<SurveyedServer> rows;
    // With --no-query, each row carries only its listed address.
    if (options.noQuery) {
        for (const auto &listed : reply.servers) {
            rows.emplace_back();
            rows.back().listed = listed;
        }
    } else {
        const SurveyTargets targets = surveyTargets(reply.servers, reply.master);
        if (const std::string skipped = skippedText(targets.skipped); !skipped.empty())
            std::cerr << "garrison-cli: " << skipped << "\n";
        SurveyLimits limits;
        limits.packetsPerSecond = options.rate;
        // --survey-seconds wins when given; 0 falls back to survey_seconds from the settings.
        limits.deadline = std::chrono::seconds(options.surveySeconds ? options.surveySeconds : settings.surveySeconds);
        rows = surveyServers(targets.servers, limits);
        // The survey's deadline, in whole seconds, is passed along to describe the rows that were
        // not asked in time.
        if (const std::string late =
                unaskedText(rows, std::chrono::duration_cast<std::chrono::seconds>(limits.deadline));
            !late.empty())
            std::cerr << "garrison-cli: " << late << "\n";
    }
    // The fullest first; those that never answered last.
    std::stable_sort(rows.begin(), rows.end(), [](const SurveyedServer &a, const SurveyedServer &b) {
        // Answered rows come before unanswered ones, then rows with more players come first. Given
        // rows with 12, 3 and an unanswered one, the order is 12, 3, unanswered. stable_sort keeps
        // the master's order among ties.
        if (a.answered != b.answered)
            return a.answered;
        return a.players > b.players;
    });
    const LanguageTable language = loadLanguageTable();
    // The writer is built in every case, but add and finish are only called in JSON mode.
    JsonArrayWriter writer(std::cout);
    for (const auto &row : rows) {
        const nlohmann::ordered_json json = rowJson(row, !options.noQuery, language);
        if (options.json)
            writer.add(json);
        else
            printRow(json);
    }
    if (options.json)
        writer.finish();
    return 0;
}

} // namespace

// The options sit in a shared_ptr so the callback, which outlives this function, still owns them.
// exitCode must outlive the parse.
void addMasterCommand(CLI::App &app, int &exitCode)
{
    auto options = std::make_shared<MasterOptions>();
    auto *command = app.add_subcommand(
        "master", "List the servers a GameSpy master knows for the game and ask each of them what it is");
    // The help text names 28900; the port actually used when none is given is
    // MasterRequest::kDefaultPort.
    command->add_option("master", options->master, "HOST[:PORT] of the master (port 28900 when left out)")->required();
    command->add_option("--game", options->game, "the game's name at the master")
        ->check(CLI::IsMember({"opflash", "opflashr"}))
        ->capture_default_str();
    command->add_flag("--no-query", options->noQuery, "only the addresses, without asking the servers");
    command->add_flag("--plain", options->plain,
                      "ask for the list in clear only (by default the game's own encrypted exchange is tried "
                      "first)");
    command->add_flag("--json", options->json, "print JSON");
    command->add_option("--seconds", options->seconds, "how long to wait for the master (each connection)")
        ->check(waitSeconds())
        ->capture_default_str();
    command->add_option("--rate", options->rate, "packets a second to the servers, at most")
        ->check(CLI::Range(10u, 100000u))
        ->capture_default_str();
    command
        ->add_option("--survey-seconds", options->surveySeconds,
                     "the longest the servers are asked, in all (default: survey_seconds in garrison-linux.conf, "
                     "120)")
        ->check(CLI::Range(1, 3600));
    // CLI11 runs the callback only after every option has passed its check.
    command->callback([options, &exitCode] { exitCode = runMaster(*options); });
}

} // namespace garrison::cli
