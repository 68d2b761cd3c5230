// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ZipWriter.h"

#include <minizip/zip.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace garrison::test {

bool writeZip(const std::string &path, const std::vector<ZipMember> &members)
{
    // APPEND_STATUS_CREATE makes a new archive at path.
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &member : members) {
        zip_fileinfo info{};
        // A fixed member time keeps the archive bytes the same from run to run; in this struct the
        // month counts from 0.
        info.tmz_date = {4, 4, 3, 2, 0, 2020};
        // Method 0 stores a member without compression; once ok is false, the && chain skips every
        // later minizip call.
        ok = ok && zipOpenNewFileInZip(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       member.deflated ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok &&
             zipWriteInFileInZip(zip, member.content.data(), static_cast<unsigned>(member.content.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose runs even after a failure, so the handle is always released, and both results must
    // succeed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string zipBytes(const std::vector<ZipMember> &members)
{
    const char *base = std::getenv("TMPDIR");
    std::string name = std::string(base && *base ? base : "/tmp") + "/garrison-zip-XXXXXX";
    // mkstemp reserves a unique name; the descriptor is closed because minizip opens the file by
    // its path.
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return {};
    close(fd);
    // On failure the temporary file is removed and an empty string is returned.
    if (!writeZip(name, members)) {
        std::remove(name.c_str());
        return {};
    }
    std::ifstream in(name, std::ios::binary);
    // The whole archive is read into memory before the temporary file is removed.
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(name.c_str());
    return bytes;
}

} // namespace garrison::test
