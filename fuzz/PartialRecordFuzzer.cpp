// SPDX-License-Identifier: GPL-3.0-or-later
// The record beside a kept part of a download: what parses writes back the same.
#include "autoaddon/PartialDownload.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace garrison;
    const auto record = PartialRecord::parse(std::string_view(reinterpret_cast<const char *>(data), size));
    if (record) {
        const auto again = PartialRecord::parse(record->text());
        if (!again || again->url != record->url || again->announced != record->announced ||
            again->length != record->length || again->validator != record->validator)
            std::abort();
    }
    return 0;
}
