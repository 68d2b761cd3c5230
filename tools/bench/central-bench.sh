#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# garrison-central polling N loopback game servers (default 2000): its memory,
# threads, sockets and processor time at 5, 10, 30 and 60 s (goal: memory that
# stays flat once every server is polled), and how many servers answer as its
# own log reports them.
# usage: tools/bench/central-bench.sh BUILD_DIR [N]
set -euo pipefail
build=$(cd "$1" && pwd)
count=${2:-2000}
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
address=127.0.0.81
"$build/tools/garrison-gameserver" --bind "$address" --port 24000 --count "$count" --seconds 120 > fleet.log &
pids+=($!)
until grep -q listening fleet.log 2>/dev/null; do sleep 0.05; done
{
  echo "[browser]"
  for ((i = 0; i < count; i++)); do echo "poll = $address:$((24000 + 2 * i))"; done
} > central.ini
ulimit -n $((count + 256)) 2>/dev/null || true
"$build/src/central/garrison-central" --config central.ini --bind "$address" --port 48200 > central.log 2>&1 &
central=$!
pids+=($central)
until grep -q listening central.log 2>/dev/null; do sleep 0.05; done
hz=$(getconf CLK_TCK)
started=$EPOCHREALTIME
sample() {
  local status threads rss hwm fds ticks
  status=/proc/$central/status
  threads=$(awk '/^Threads/ {print $2}' "$status")
  rss=$(awk '/^VmRSS/ {print int($2 / 1024)}' "$status")
  last_rss=$rss
  hwm=$(awk '/^VmHWM/ {print int($2 / 1024)}' "$status")
  fds=$(ls /proc/$central/fd | wc -l)
  ticks=$(awk '{print $14 + $15}' /proc/$central/stat)
  printf '%5.1f s   VmRSS %4d MiB   VmHWM %4d MiB   threads %5d   sockets and files %5d   processor %6.2f s\n' \
    "$(awk "BEGIN { print $EPOCHREALTIME - $started }")" "$rss" "$hwm" "$threads" "$fds" \
    "$(awk "BEGIN { print $ticks / $hz }")"
}
echo "garrison-central polling $count game servers:"
for at in 5 10 30 60; do
  sleep "$(awk "BEGIN { d = $at - ($EPOCHREALTIME - $started); print (d > 0 ? d : 0) }")"
  sample
  [ "$at" = 10 ] && settled_rss=$last_rss
done
grep -E "polling|not polled" central.log | sed 's/^[0-9-]* [0-9:]* /  log: /' | sort | uniq -c | sort -rn | head -5
answering=$(grep -oE "polling [0-9]+ game servers: [0-9]+ answering" central.log | tail -1 | awk '{print $5}')
printf 'memory at 60 s %d MiB against %d MiB at 10 s, %s of %d servers answering (flat memory and all answering wanted)\n' \
  "$last_rss" "$settled_rss" "${answering:-none}" "$count"
