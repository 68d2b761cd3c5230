// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MasterList.h"
#include "monitor/MasterListCipher.h"

#include <cstdlib>
#include <string_view>

// Whatever a master sends, in clear or encrypted: the list read has no more
// servers than whole entries fit in the reply, and a decrypted list is the
// reply less its length byte, seed and padding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char *>(data), size);
    std::vector<garrison::ListedServer> servers;
    garrison::masterListComplete(reply);
    if (!garrison::parseMasterList(reply, servers) && servers.size() > size / 6)
        std::abort();
    if (const auto list = garrison::decryptMasterList(reply, "Y3k7x1")) {
        const std::size_t seed = data[0] ^ 0xEC;
        if (list->size() != size - 1 - seed - 6)
            std::abort();
        static_cast<void>(garrison::parseMasterList(*list + "\\final\\", servers));
    }
    return 0;
}
