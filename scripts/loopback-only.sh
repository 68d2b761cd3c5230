#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a network namespace of its own where only loopback leads
# anywhere: every other address is routed to a veth link that
# garrison-leakwatch watches, so a packet meant for the world (a poll of a
# LAN address, a DNS question) is named at once and fails the run.
# Usage: scripts/loopback-only.sh WATCHER COMMAND...
# Needs root or unprivileged user namespaces; without them it runs the
# command as it is and says so.
set -euo pipefail
watcher=$(realpath "$1")
shift
self=$(realpath "$0")

if [ "${GARRISON_LOOPBACK_ONLY:-}" != inside ]; then
  export GARRISON_LOOPBACK_ONLY=inside
  if [ "$(id -u)" -eq 0 ] && unshare --net true 2> /dev/null; then
    exec unshare --net -- "$self" "$watcher" "$@"
  fi
  if unshare --user --map-root-user --net true 2> /dev/null; then
    # Root only inside, to set the links up; the command runs as the caller again.
    export GARRISON_RUN_AS="$(id -u):$(id -g)"
    exec unshare --user --map-root-user --net -- "$self" "$watcher" "$@"
  fi
  echo "loopback-only: no network namespace here (neither root nor user namespaces); running without the guard"
  unset GARRISON_LOOPBACK_ONLY
  exec "$@"
fi

ip link set lo up
ip link add leak0 type veth peer name leak1
ip link set leak0 arp off
ip link set leak0 up
ip link set leak1 up
ip route add default dev leak0
ip -6 route add default dev leak0 2> /dev/null || true

ready=$(mktemp -u)
"$watcher" leak0 "$ready" &
watch_pid=$!
for _ in $(seq 100); do
  [ -s "$ready" ] && break
  kill -0 "$watch_pid" 2> /dev/null || { echo "loopback-only: the leak watcher did not start"; exit 1; }
  sleep 0.1
done
rm -f "$ready"
echo "loopback-only: running in a network namespace with loopback alone; a packet to anywhere else fails the run"

status=0
if [ -n "${GARRISON_RUN_AS:-}" ]; then
  unshare --user --map-user="${GARRISON_RUN_AS%%:*}" --map-group="${GARRISON_RUN_AS##*:}" -- "$@" || status=$?
else
  "$@" || status=$?
fi
kill -TERM "$watch_pid"
wait "$watch_pid" || { echo "loopback-only: FAILED: packets left loopback (listed above)"; status=1; }
exit "$status"
