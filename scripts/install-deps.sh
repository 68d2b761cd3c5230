#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages of scripts/packages.txt that are missing, and
# with --tests those of scripts/packages-test.txt and GameDig too.
# Asks apt and npm only when something is missing, so a second run costs nothing.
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
# the version its lock names; a node from elsewhere may bring its own npm.
command -v npm > /dev/null || apt_install npm
gamedig=../tools/gamedig
if ! cmp -s "$gamedig/package-lock.json" "$gamedig/node_modules/.garrison-installed-lock"; then
  echo "Installing GameDig (npm ci in tools/gamedig)"
  npm ci --prefix "$gamedig" --no-audit --no-fund --loglevel=error
  cp "$gamedig/package-lock.json" "$gamedig/node_modules/.garrison-installed-lock"
fi
