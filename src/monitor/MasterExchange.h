// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace garrison {

// How a master is asked for its list. The games' own browsers ask for the
// encrypted one ("\enctype\2\": the validate mixed with the game's key, the
// list encrypted and ended by the close); older masters speak only the plain
// one (the list in clear, ended by "\final\").
enum class MasterExchange { Encrypted, Plain };

} // namespace garrison
