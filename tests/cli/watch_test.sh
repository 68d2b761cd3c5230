#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# garrison-cli buddies and watch against the loopback master peer, a fleet of
# game servers, a server that players join and leave, and a favourite that
# no master lists.
set -u
cli=$1
tools=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
peer="$source_dir/tools/master/master_peer.py"
address="127.$(( $$ % 250 + 1 )).$(( ($$ / 250) % 250 + 1 )).11"
. "$(dirname "$0")/checks.sh"
enter_work_folder
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT

# The friends' names, kept in the data folder and edited from the command line.
"$cli" buddies add 'Ali*'
status_is "a pattern added" $? 0
said=$("$cli" buddies add 'ali*' 2>&1)
status_is "the same in another letter case" $? 1
contains "said so" "$said" '"ali*" is a buddy already'
"$cli" buddies add 'Иван'
status_is "a Cyrillic name" $? 0
said=$("$cli" buddies add ' Bob' 2>&1)
status_is "a name with a space before it" $? 2
contains "the reason" "$said" "a name may not start or end with a space"
same "listed" "$("$cli" buddies list)" $'Ali*\nИван'
same "as JSON" "$("$cli" buddies list --json | tr -d ' \n')" '["Ali*","Иван"]'
"$cli" buddies remove 'ИВАН'
status_is "removed in another letter case" $? 0
said=$("$cli" buddies remove 'Иван' 2>&1)
status_is "nothing left to remove" $? 1
contains "said so" "$said" 'no buddy is written "Иван"'
same "the file" "$(cat garrison-buddies.txt)" 'Ali*'

# Twenty servers for the master's list (server i has i % 6 players, "Player i.j");
# Night Ops, where Alice plays from 2 s to 8 s and alice comes at 12 s; Mine, which no master lists.
"$tools/garrison-gameserver" --bind "$address" --port 20000 --count 20 --seconds 120 > fleet.log &
pids+=($!)
"$tools/garrison-gameserver" --bind "$address" --port 20100 --name "Night Ops" --player Zed --join 2:Alice \
  --leave 8:Alice --join 12:alice --seconds 120 > night.log &
pids+=($!)
"$tools/garrison-gameserver" --bind "$address" --port 20200 --name "Mine" --player A --player B --seconds 120 \
  > mine.log &
pids+=($!)
python3 "$peer" --bind "$address" --port 28900 --key Y3k7x1 --games opflashr --range "$address:20001:20:2" \
  --server "$address:20101" --log master.log > peer.log &
pids+=($!)
for log in fleet.log night.log mine.log peer.log; do
  wait_listening "$log"
done

# A survey a second, each event printed as it happens.
"$cli" watch --master "$address" --buddy 'alice' --buddy 'player 7.*' --every 1 --json > events.txt 2> watch.err &
watcher=$!
pids+=($watcher)
wait_ready "three events" "events.txt watch.err" bash -c '[ "$(wc -l < events.txt)" -ge 3 ]'
kill "$watcher"
texts=$(python3 -c '
import json, sys
for line in open("events.txt"):
    event = json.loads(line)
    print(event["text"], event["address"])')
same "the buddy on the right server first, then Alice once, and alice when she came" "$texts" \
  "Player 7.0 is on Garrison loopback server 7 (1/32) $address:20014
Alice is on Night Ops (2/32) $address:20100
alice is on Night Ops (2/32) $address:20100"
surveys=$(grep -c "validate ok opflashr" master.log)
holds "surveys went on while Alice stayed, without telling her again ($surveys surveys)" [ "$surveys" -ge 8 ]

# --once ends at the first event; a favourite that no master lists is asked all the same.
said=$(timeout 60 "$cli" watch --master "$address" --buddy nobody --server "$address:20200" --players 2 --once)
status_is "--once" $? 0
same "the favourite with two players" "$said" "Mine has 2/32 players  $address:20200"

said=$("$cli" watch --master "$address:1" --buddy x 2>&1)
status_is "no master answers" $? 1
contains "said so" "$said" "no master answered"
said=$("$cli" watch --master "$address" --server "$address:20200" 2>&1)
status_is "--server without --players" $? 2
said=$("$cli" watch --master "::" --buddy x 2>&1)
status_is "a master that is no HOST[:PORT]" $? 2
contains "said so" "$said" '"::" is no HOST[:PORT]'
said=$("$cli" watch --master "$address" --buddy 'bad	tab' 2>&1)
status_is "a buddy that cannot be a name" $? 2
finish
