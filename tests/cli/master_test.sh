#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# garrison-cli master against the loopback master peer and a fleet of loopback
# game servers; the list and the players checked against qstat as well.
set -u
cli=$1
tools=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
peer="$source_dir/tools/master/master_peer.py"
address="127.$(( $$ % 250 + 1 )).$(( ($$ / 250) % 250 + 1 )).9"
. "$(dirname "$0")/checks.sh"
enter_work_folder
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT

# Each server of the fleet answers on game port P and query port P + 1; server i has i % 6 players.
"$tools/garrison-gameserver" --bind "$address" --port 20000 --count 60 --seconds 120 > fleet.log &
pids+=($!)
wait_listening fleet.log
master() { # port, options...
  local port=$1
  shift
  python3 "$peer" --bind "$address" --port "$port" --log "master-$port.log" "$@" > "peer-$port.log" &
  pids+=($!)
  wait_listening "peer-$port.log"
}

# The compact list, with the answer to the challenge that the peer checks on its own.
master 28900 --key Zm4x2P --range "$address:20001:60" --server "$address:9"
echo "master_key = Zm4x2P" > garrison-linux.conf
json=$("$cli" master "$address" --json)
status_is "master on its default port" $? 0
contains "the peer took the answer" "$(cat master-28900.log)" "validate ok opflashr"
summary=$(python3 -c '
import json, sys
rows = json.load(sys.stdin)
answered = [r for r in rows if r["answered"]]
print(len(rows), len(answered), sum(r["players"] for r in answered))
print(rows[0]["address"], rows[0]["players"], rows[0]["max_players"], rows[0]["name"], rows[0]["map"], rows[0]["version"])
print(rows[-1]["address"], rows[-1]["answered"])
print(all(r["players"] == len(r["player_names"]) for r in answered))
print([r["players"] for r in answered] == sorted((r["players"] for r in answered), reverse=True))' <<< "$json")
# 60 servers with 0..5 players in turn: ten of each, 150 in all; the one on port 9 never answers.
same "listed, answered, players" "$(sed -n 1p <<< "$summary")" "61 60 150"
same "the fullest first, at its game port" "$(sed -n 2p <<< "$summary")" \
  "$address:20010 5 32 Garrison loopback server 5 eden 1.99"
same "the silent server last, at its game port" "$(sed -n 3p <<< "$summary")" "$address:8 False"
same "player names as counted" "$(sed -n 4p <<< "$summary")" "True"
# Written row by row, in the layout of any JSON printer that indents by two.
same "the list's layout" "$(python3 -c 'import json, sys
print(json.dumps(json.load(sys.stdin), indent=2, ensure_ascii=False))' <<< "$json")" "$json"
master 28916 --accept-any
same "an empty list" "$("$cli" master "$address:28916" --json)" "[]"
same "sorted by players" "$(sed -n 5p <<< "$summary")" "True"
text=$("$cli" master "$address:28900" --no-query)
master 28907 --form plain --range "$address:20001:60"
same "a plain list where a compact one was asked for" "$("$cli" master "$address:28907" --no-query)" "$(tail -n 60 <<< "$text")"
same "addresses only" "$(wc -l <<< "$text")" "61"
contains "an address at its game port" "$text" "$address:20000"

# A master that aims the survey elsewhere: nothing goes to multicast, broadcast, 0/8 or a LAN (the
# network namespace of the tests would fail the run), and the player is told how many were left out.
master 28908 --accept-any --range "$address:20001:2" --server 224.0.0.1:2303 --server 255.255.255.255:2303 \
  --server 0.0.0.0:2303 --server 10.9.8.7:2303 --server 192.168.1.1:2303
said=$("$cli" master "$address:28908" --json 2> err.txt)
status_is "a hostile list" $? 0
same "only the loopback servers asked" "$(python3 -c 'import json, sys; print(len(json.load(sys.stdin)))' <<< "$said")" 2
contains "how many were left out and why" "$(cat err.txt)" \
  "garrison-cli: 5 servers not asked (2 at private addresses, 1 broadcast, 1 in 0.0.0.0/8, 1 multicast)"
same "all of them listed without a query" "$("$cli" master "$address:28908" --no-query | wc -l)" 7

# A wrong key is refused by the master, and the player is told so.
echo "master_key = wrong1" > garrison-linux.conf
said=$("$cli" master "$address" 2>&1)
status_is "refused" $? 1
contains "the master's reason" "$said" "the master refused: validate failed"
contains "the peer refused it" "$(cat master-28900.log)" "validate refused"
rm garrison-linux.conf

# With nothing configured each game answers with its own key, whatever bytes its challenge holds.
master 28909 --key Y3k7x1 --challenge '9{RM\/' --range "$address:20001:3"
said=$("$cli" master "$address:28909" --no-query --plain)
status_is "the game's own key" $? 0
same "listed with the built-in key" "$(wc -l <<< "$said")" 3
contains "the whole challenge answered" "$(cat master-28909.log)" "validate ok opflashr cHCbag/i"

# The community's master: only the encrypted exchange (a request in clear is held without a byte), a
# silent close on a wrong key, one game. Every server listed, with nothing configured.
master 28913 --key Y3k7x1 --enctype required --bad-validate close --games opflashr --range "$address:20001:60"
json=$("$cli" master "$address:28913" --json)
status_is "an encrypted list" $? 0
same "all 60 listed and answered" "$(python3 -c '
import json, sys
rows = json.load(sys.stdin)
print(len(rows), sum(r["answered"] for r in rows), sum(r["players"] for r in rows))' <<< "$json")" "60 60 150"
contains "asked as the game asks" "$(cat master-28913.log)" "validate ok opflashr"
said=$("$cli" master "$address:28913" --plain --seconds 1 2>&1)
status_is "asked in clear" $? 1
contains "held, as that master does" "$said" "timed out"
start=$SECONDS
said=$("$cli" master "$address:28913" --game opflash 2>&1)
status_is "a game it does not carry" $? 1
contains "its reason, at once" "$said" "the master refused: Game not supported"
holds "at once ($((SECONDS - start)) s)" test $((SECONDS - start)) -le 3
echo "master_key_opflashr = wrong1" > garrison-linux.conf
start=$SECONDS
said=$("$cli" master "$address:28913" 2>&1)
status_is "a wrong key" $? 1
contains "the likely reason" "$said" "the master closed the connection after the validate (wrong key for opflashr?)"
holds "said within 4 s, though the master holds a request in clear ($((SECONDS - start)) s)" \
  test $((SECONDS - start)) -le 4
rm garrison-linux.conf
master 28914 --key Y3k7x1 --enctype required --behaviour half --range "$address:20001:60"
said=$("$cli" master "$address:28914" --no-query 2>&1)
status_is "half an encrypted list" $? 1
contains "no servers made up of it" "$said" "not whole servers"
# A master that knows only the plain exchange closes on the mixed validate: asked again in clear.
master 28915 --key Y3k7x1 --enctype ignore --bad-validate close --range "$address:20001:60"
same "a plain master after the probe" "$("$cli" master "$address:28915" --no-query)" "$(tail -n 60 <<< "$text")"
same "asked both ways" "$(grep -c enctype master-28915.log)" 2
master 28910 --key h28Doi --bad-validate close --range "$address:20001:2"
same "the other game's own key" "$("$cli" master "$address:28910" --game opflash --no-query | wc -l)" 2
# A key for one game alone; what masters do with a wrong one, and with a game they do not carry.
echo "master_key_opflash = wrong1" > garrison-linux.conf
said=$("$cli" master "$address:28910" --game opflash 2>&1)
status_is "a silent close after a wrong key" $? 1
contains "the likely reason" "$said" "the master closed the connection after the validate (wrong key for opflash?)"
same "the other game keeps its own key" "$("$cli" master "$address:28909" --no-query | wc -l)" 3
master 28911 --key h28Doi --bad-validate fatal
said=$("$cli" master "$address:28911" --game opflash 2>&1)
status_is "OpenSpy's refusal" $? 1
contains "its reason" "$said" "the master refused: Invalid validate response"
rm garrison-linux.conf
master 28912 --accept-any --games opflashr --range "$address:20001:2"
start=$SECONDS
said=$("$cli" master "$address:28912" --game opflash 2>&1)
status_is "a game the master does not carry" $? 1
contains "its reason" "$said" "the master refused: Game not supported"
holds "at once, though the master holds the connection ($((SECONDS - start)) s)" test $((SECONDS - start)) -le 3

# Masters that misbehave: each ends with a clear reason and exit 1.
master 28901 --behaviour garbage --range "$address:20001:5"
master 28902 --behaviour close-early
master 28903 --behaviour half --range "$address:20001:60"
master 28904 --behaviour silent
for case in "28901|not whole servers" "28902|closed the connection after the validate" "28903 --plain|ended early" \
  "28904|timed out" "28999|cannot connect"; do
  # shellcheck disable=SC2086
  said=$("$cli" master "$address:"${case%%|*} --seconds 1 2>&1)
  status_is "master ${case%%|*}" $? 1
  contains "master ${case%%|*}" "$said" "${case#*|}"
done
for bad in "--game quake $address" "$address:0" "$address:70000" ":28900" "$address --rate 0"; do
  # shellcheck disable=SC2086
  "$cli" master $bad > /dev/null 2>&1
  status_is "bad arguments: $bad" $? 2
done

# The plain form (\ip\a.b.c.d:port), as qstat asks for it, and the same servers and players as qstat finds.
master 28905 --accept-any --range "$address:20001:60"
qstat_rows=$(quakestat -gsm,opflashr "$address:28905" -json -timeout 3 | python3 -c '
import json, sys
rows = [r for r in json.load(sys.stdin) if r["protocol"] == "gps" and r["status"] == "online"]
print("\n".join(sorted("%s %d %s" % (r["address"], r["numplayers"], r["name"]) for r in rows)))')
ours=$("$cli" master "$address:28905" --json | python3 -c '
import json, sys
rows = [r for r in json.load(sys.stdin) if r["answered"]]
print("\n".join(sorted("%s:%d %d %s" % (r["address"].split(":")[0], r["query_port"], r["players"], r["name"]) for r in rows)))')
same "60 servers from qstat" "$(wc -l <<< "$qstat_rows")" "60"
same "the same servers and players as qstat" "$ours" "$qstat_rows"

# 5,000 listed, of which 4,000 answer: every row comes back, quickly.
"$tools/garrison-gameserver" --bind "$address" --port 21000 --count 4000 --seconds 120 > big.log &
pids+=($!)
wait_listening big.log
master 28906 --accept-any --range "$address:21001:5000"
start=$SECONDS
summary=$("$cli" master "$address:28906" --json --rate 20000 | python3 -c '
import json, sys
rows = json.load(sys.stdin)
print(len(rows), sum(r["answered"] for r in rows))')
same "5,000 listed, 4,000 answered" "$summary" "5000 4000"
holds "within 30 seconds ($((SECONDS - start)) s)" test $((SECONDS - start)) -le 30

finish
