#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages of scripts/packages.txt that are missing, and
# with --tests those of scripts/packages-test.txt too.
# Asks apt only when something is missing, so a second run costs nothing.
set -euo pipefail
cd "$(dirname "$0")"
lists=(packages.txt)
case "${1:-}" in
  "") ;;
  --tests) lists+=(packages-test.txt) ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
missing=()
while read -r package; do
  [[ -z "$package" || "$package" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done < <(cat "${lists[@]}")
[ "${#missing[@]}" -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
