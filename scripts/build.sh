#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then configures and builds into build/.
# Warnings are errors when CI=true.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
werror=OFF
[ "${CI:-}" = true ] && werror=ON
# One configure and build at a time: two demos started together share build/.
mkdir -p build
exec 9> build/.build-lock
flock 9
log=$(mktemp)
cmake -S . -B build -G Ninja -DGARRISON_WERROR="$werror" "$@" > "$log" 2>&1 || { cat "$log"; exit 1; }
rm -f "$log"
cmake --build build
