// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LoadedLibrary.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace garrison {
namespace {

// The test walks one library that cannot load and one that can, checking that resolve fills a
// function pointer only while the library is still usable, and that ok and why report the first
// failure met.
TEST(LoadedLibrary, AMissingLibraryOrFunctionIsNamedAndAFoundFunctionRuns)
{
    LoadedLibrary missing("libgarrison-nowhere.so.1");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.why().find("libgarrison-nowhere.so.1 cannot be loaded"), std::string::npos) << missing.why();
    std::size_t (*length)(const char *) = nullptr;
    // On a library that failed to load, resolve leaves the pointer null, so a caller may test the
    // pointer instead of ok.
    missing.resolve("strlen", length);
    EXPECT_EQ(length, nullptr);

    LoadedLibrary libc("libc.so.6");
    libc.resolve("strlen", length);
    ASSERT_TRUE(libc.ok()) << libc.why();
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("garrison"), 8u);

    int (*nothing)() = nullptr;
    libc.resolve("garrison_no_such_function", nothing);
    // The symbol asked for just before is absent, which turns ok false; from then on even strlen,
    // which libc has, comes back null, and why keeps naming the absent one.
    libc.resolve("strlen", length);
    EXPECT_FALSE(libc.ok());
    EXPECT_EQ(libc.why(), "libc.so.6 lacks garrison_no_such_function") << "the first one missing is named";
    EXPECT_EQ(nothing, nullptr);
    EXPECT_EQ(length, nullptr) << "nothing more is handed out once one is missing";
}

} // namespace
} // namespace garrison
