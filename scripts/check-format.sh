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
  first='' second=''
  { IFS= read -r first && IFS= read -r second; } < "$file" || true
  case "$first $second" in
    *"$spdx"*) ;;
    *) echo "$file: no '$spdx' line at its top" >&2
       unlicensed=1 ;;
  esac
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' '*.sh' '*.py' '*.ui' '*.cmake' \
  'CMakeLists.txt' '*/CMakeLists.txt' .ci/run packaging/garrison-cli.bash)
[ "$unlicensed" -eq 0 ] || exit 1
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
[ "${#files[@]}" -gt 0 ] || exit 0
# On every core: a newcomer's first ./test.sh waits for it.
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" clang-format -i
else
  printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" clang-format --dry-run --Werror
fi
