#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ file differs from what .clang-format makes of it, or when
# a source file does not say its licence in its first lines.
# With --fix it rewrites the C++ files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
spdx='SPDX-License-Identifier: GPL-3.0-or-later'
unlicensed=0
while IFS= read -r file; do
  if ! head -n 2 "$file" | grep -qF "$spdx"; then
    echo "$file: no '$spdx' line at its top" >&2
    unlicensed=1
  fi
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' '*.sh' '*.py' '*.ui' '*.cmake' \
  'CMakeLists.txt' '*/CMakeLists.txt' .ci/run packaging/garrison-cli.bash)
[ "$unlicensed" -eq 0 ] || exit 1
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
[ "${#files[@]}" -gt 0 ] || exit 0
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
fi
