// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace garrison {

// One lambda for each alternative of a std::variant, for std::visit: a
// message that gains an alternative no lambda takes does not compile.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

} // namespace garrison
