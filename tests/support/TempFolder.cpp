// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace garrison::test {

TempFolder::TempFolder()
{
    // TMPDIR is used when it is set and not empty, and /tmp otherwise.
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/garrison-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates a folder only the owner can use.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    // The trailing "/" lets operator/, write and read join a relative name by plain concatenation.
    m_path = pattern + "/";
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed removal from throwing inside the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::write(const std::string &relative, const std::string &content) const
{
    const std::filesystem::path full = m_path + relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream file(full, std::ios::binary);
    file << content;
    // Closing before the check makes a failed flush of the content count as a failure too.
    file.close();
    // A fixture that is not there would make the test prove nothing: say so.
    if (!file)
        throw std::runtime_error("cannot write the fixture " + full.string());
    return full.string();
}

std::string TempFolder::read(const std::string &relative) const
{
    // A missing file gives an empty string, because nothing can be read from the unopened stream.
    std::ifstream in(m_path + relative, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace garrison::test
