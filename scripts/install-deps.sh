#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages of scripts/packages.txt that are missing, and
# with --tests those of scripts/packages-test.txt and GameDig too.
# Asks apt and the npm registry only when something is missing, so a second run costs nothing.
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
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt_install() {
  echo "Installing: $*"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$@"
}
[ "${#missing[@]}" -eq 0 ] || apt_install "${missing[@]}"
[ "${1:-}" = --tests ] || exit 0

# GameDig, an independent client of the game server, from the npm registry at
# the versions its lock names (integrity-checked), without npm and its 350 packages.
gamedig=$(cd ../tools/gamedig && pwd)
if ! cmp -s "$gamedig/package-lock.json" "$gamedig/node_modules/.garrison-installed-lock"; then
  echo "Installing GameDig into tools/gamedig/node_modules"
  python3 install-node-lock.py "$gamedig"
  cp "$gamedig/package-lock.json" "$gamedig/node_modules/.garrison-installed-lock"
fi
