// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace garrison {

// One lambda for each alternative of a std::variant, for std::visit: a
// message that gains an alternative no lambda takes does not compile.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

// Spelled out for the compilers that do not deduce an aggregate's arguments.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace garrison
