#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a temporary folder whose files nginx's workers can read, and prints
# its path. Run as root, serve-folder.sh starts them as nobody, who cannot
# pass a private TMPDIR (mode 0700, as many CI systems give): the folder then
# goes where anyone may pass.
set -euo pipefail
reachable() { [ "$(id -u)" -ne 0 ] || runuser -u nobody -- test -x "$1"; }
for base in "${TMPDIR:-/tmp}" /tmp /var/tmp /dev/shm; do
  folder=$(mktemp -d -p "$base" 2> /dev/null) || continue
  chmod 755 "$folder"
  reachable "$folder" && { echo "$folder"; exit 0; }
  rm -rf "$folder"
done
echo "$0: no temporary folder that nginx's workers (nobody) can reach: TMPDIR, /tmp, /var/tmp and /dev/shm are closed to them" >&2
exit 1
