// SPDX-License-Identifier: GPL-3.0-or-later
// garrison-webpeer: serves the files of one folder over HTTP on 127.0.0.1,
// for the demo's package downloads, with ranges, and breaks on request.
#include "peers/HttpPeer.h"
#include "peers/PeerMain.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace garrison::peers;

int main(int argc, char **argv)
{
    CLI::App app{"Serves the files of a folder over HTTP on 127.0.0.1 (each as /NAME)."};
    std::uint16_t port = 8080;
    std::string root;
    double seconds = 0;
    // npos means never hang up.
    std::size_t cutOnce = std::string::npos;
    int delay = 0;
    app.add_option("--port", port, "TCP port (0: any free one)")->capture_default_str();
    app.add_option("--root", root, "the folder whose files are served")->required()->check(CLI::ExistingDirectory);
    app.add_option("--seconds", seconds, "stop after this long (default: until interrupted)");
    app.add_option("--cut-once", cutOnce, "hang up after this many bytes of each file's first answer");
    app.add_option("--block-delay", delay, "milliseconds between 4096-byte blocks")->check(CLI::Range(0, 10000));
    CLI11_PARSE(app, argc, argv);

    try {
        // The constructor throws when the port cannot be bound, which ends in the catch below with
        // exit status 1.
        HttpPeer http(port);
        int files = 0;
        // directory_iterator does not recurse, and only regular files are served, each at "/" plus
        // its file name.
        for (const auto &entry : std::filesystem::directory_iterator(root)) {
            if (!entry.is_regular_file())
                continue;
            // The whole file is read into the route's body in memory.
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream body;
            body << in.rdbuf();
            HttpPeer::Route route;
            route.body = body.str();
            // Its size and time, as a web server makes an ETag, so that a part can be asked for.
            route.etag = "\"" + std::to_string(entry.file_size()) + "-" +
                         std::to_string(entry.last_write_time().time_since_epoch().count()) + "\"";
            // A client cut off part-way can resume with "bytes=N-" and this ETag as If-Range.
            route.ranges = true;
            route.closeAfter = cutOnce;
            // faults 1 applies the cut to each file's first answer only; later answers send the
            // whole body. With cutOnce left at npos, no cut happens.
            route.faults = 1;
            route.blockDelay = std::chrono::milliseconds(delay);
            http.route("/" + entry.path().filename().string(), route);
            ++files;
        }
        std::cout << "garrison-webpeer listening on 127.0.0.1:" << http.port() << " with " << files << " files"
                  << std::endl;
        // Blocks here while the peer's own threads answer requests.
        serveUntilStopped(seconds);
        // The log is printed in arrival order. http is then destroyed at the end of the try block,
        // which joins its threads.
        for (const auto &request : http.requestLog())
            std::cout << "GET " << request.path << (request.range.empty() ? "" : " Range: " + request.range)
                      << (request.ifRange.empty() ? "" : " If-Range: " + request.ifRange) << "\n";
    } catch (const std::exception &error) {
        std::cerr << "garrison-webpeer: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
