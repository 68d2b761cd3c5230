// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace garrison {

inline constexpr const char *kVersionText = "1.22b";

} // namespace garrison
