#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# garrison-cli download: the whole road from a server's list to installed
# add-ons, with the packages fetched from file:// URLs.
set -u
cli=$1
tools=$2
address="127.$(( $$ % 250 + 1 )).$(( ($$ / 250) % 250 + 1 )).13"
. "$(dirname "$0")/checks.sh"
enter_work_folder
export HOME="$work/home" WINEPREFIX="$work/prefix"

mkdir -p game/AddOns src/tanks src/maps zips
echo exe > game/OperationFlashpoint.exe
echo tank > src/tanks/tank.pbo
echo map > src/maps/map.pbo
(cd src/tanks && zip -q "$work/zips/tanks.zip" tank.pbo)
(cd src/maps && zip -q "$work/zips/maps.zip" map.pbo)
"$cli" discover --game-folder game > /dev/null
"$cli" scan > /dev/null

cat > offered.json <<JSON
{"server": ["Evening coop"],
 "packages": [
  {"name": "Tanks", "url": "file://$work/zips/tanks.zip", "zip_size": $(stat -c %s zips/tanks.zip), "priority": 7,
   "files": [{"path": "addons\\\\tank.pbo", "from": "src/tanks/tank.pbo"}]},
  {"name": "Maps", "url": "file://$work/zips/maps.zip", "zip_size": $(stat -c %s zips/maps.zip), "priority": 1,
   "files": [{"path": "addons\\\\map.pbo", "from": "src/maps/map.pbo"}]},
  {"name": "Broken", "url": "file://$work/zips/missing.zip", "zip_size": 100, "priority": 9,
   "files": [{"path": "addons\\\\broken.pbo", "size": 3, "crc": "12345678"}]}]}
JSON
"$tools/garrison-gameserver" --bind "$address" --port 2302 --seconds 30 > game.log &
game_pid=$!
"$tools/garrison-autoaddon" --bind "$address" --port 2322 --password pw --offered offered.json --seconds 30 \
  > addon.log &
addon_pid=$!
trap 'kill $game_pid $addon_pid 2>/dev/null; rm -rf "$work"' EXIT
wait_listening game.log
wait_listening addon.log

out=$("$cli" download "$address" --password pw --allow-file-urls --install-folder "<bogus>" 2> err.txt)
status_is "invalid install folder" $? 2
contains "says so" "$(cat err.txt)" 'Invalid installation folder'

out=$("$cli" download "$address" --password pw 2> err.txt)
status_is "file:// refused" $? 1
golden "file:// needs the option" "$out" download_refused.txt
out=$("$cli" download "$address" --password pw --allow-file-urls 2> err.txt)
status_is "one package failed" $? 1
golden "installed, failed with the reason, skipped" "$out" download.txt
same "on disk" "$(cat game/AddOns/tank.pbo)" "tank"
holds "temporary removed" test ! -e tanks.tmp
contains "in the database, named after its archive" "$("$cli" packages)" 'tanks'

out=$("$cli" download "$address" --password pw --allow-file-urls --flag maps --install-folder "@mymod" 2> err.txt)
status_is "maps asked for, broken still failing" $? 1
golden "maps asked for" "$out" download_flagged.txt
same "into the mod folder" "$(cat game/@mymod/AddOns/map.pbo)" "map"
# What the download says it left is what the offered list shows now, as the Manager would.
shown=$("$cli" offered "$address" --password pw --json | python3 -c 'import json, sys
for p in json.load(sys.stdin)["packages"]: print("now        %s: %s" % (p["name"], p["status_text"]))')
same "the statuses the download left" "$(grep '^now' <<< "$out")" "$shown"

# "Install existing files" off: a copy the game folder holds in a mod folder is taken into the
# package, not written again; the Manager does the same (the same sequence).
address3="127.$(( $$ % 250 + 1 )).$(( ($$ / 250) % 250 + 1 )).15"
mkdir -p src/shared game/@x/AddOns
echo shared > src/shared/shared.pbo
cp src/shared/shared.pbo game/@x/AddOns/
(cd src/shared && zip -q "$work/zips/shared.zip" shared.pbo)
"$cli" scan > /dev/null
cat > offered3.json <<JSON
{"server": ["Shared"],
 "packages": [
  {"name": "Shared", "url": "file://$work/zips/shared.zip", "zip_size": $(stat -c %s zips/shared.zip), "priority": 7,
   "files": [{"path": "addons\\\\shared.pbo", "from": "src/shared/shared.pbo"}]}]}
JSON
"$tools/garrison-autoaddon" --bind "$address3" --port 2322 --offered offered3.json --seconds 30 > addon3.log &
addon3_pid=$!
"$tools/garrison-gameserver" --bind "$address3" --port 2302 --seconds 30 > game3.log &
game3_pid=$!
wait_listening addon3.log
wait_listening game3.log
out=$("$cli" download "$address3" --allow-file-urls --flag Shared --install-existing no 2> err.txt)
status_is "installed from the copy in the mod folder" $? 0
contains "installed" "$out" "installed  Shared"
holds "not written again" test ! -e game/AddOns/shared.pbo
contains "the copy is the package's" "$("$cli" files --package shared)" '@x\AddOns\shared.pbo'
"$cli" download "$address3" --install-existing maybe > /dev/null 2>&1
status_is "yes or no" $? 2
kill $addon3_pid $game3_pid 2> /dev/null

# Over a line that breaks: a transfer cut at 40960 bytes goes on from there, a
# line says so, and a run that is killed midway leaves a part the next run takes up.
address2="127.$(( $$ % 250 + 1 )).$(( ($$ / 250) % 250 + 1 )).14"
mkdir -p src/big web
head -c 300000 /dev/urandom > src/big/big.pbo
(cd src/big && zip -q -0 "$work/web/big.zip" big.pbo)
big_size=$(stat -c %s web/big.zip)
"$tools/garrison-webpeer" --root web --port 0 --cut-once 40960 --block-delay 40 --seconds 60 > web.log &
web_pid=$!
wait_listening web.log
web_port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\) .*/\1/p' web.log)
cat > offered2.json <<JSON
{"server": ["Broken line"],
 "packages": [
  {"name": "Big", "url": "http://127.0.0.1:$web_port/big.zip", "zip_size": $big_size, "priority": 7,
   "files": [{"path": "addons\\\\big.pbo", "from": "src/big/big.pbo"}]}]}
JSON
"$tools/garrison-gameserver" --bind "$address2" --port 2302 --seconds 60 > game2.log &
game2_pid=$!
"$tools/garrison-autoaddon" --bind "$address2" --port 2322 --password pw --offered offered2.json --seconds 60 \
  > addon2.log &
addon2_pid=$!
trap 'kill $game_pid $addon_pid $web_pid $game2_pid $addon2_pid 2>/dev/null; rm -rf "$work"' EXIT
wait_listening game2.log
wait_listening addon2.log

# Killed once a part has arrived: the part and its record stay.
"$cli" download "$address2" --password pw > killed.log 2>&1 &
download_pid=$!
wait_ready "a part arrives" killed.log bash -c '[ "$(stat -c %s big.tmp 2> /dev/null || echo 0)" -gt 60000 ]'
kill -KILL $download_pid
wait $download_pid 2> /dev/null
held=$(stat -c %s big.tmp)
holds "its record kept" test -s big.tmp.resume
contains "the break retried" "$(cat killed.log)" \
  "retry      Big: Transferred a partial file; try 1 of 5 again in 1 s from 40960 bytes"

out=$("$cli" download "$address2" --password pw 2> err.txt)
status_is "the next run ends the download" $? 0
contains "it says it goes on" "$out" "resume     Big: going on from $held of $big_size bytes"
contains "installed" "$out" "installed  Big"
holds "the bytes are right" cmp src/big/big.pbo game/AddOns/big.pbo
holds "no part left" test ! -e big.tmp -a ! -e big.tmp.resume
kill -TERM $web_pid
wait $web_pid
contains "the server saw the rest asked for" "$(cat web.log)" "GET /big.zip Range: bytes=40960- If-Range: \""
contains "and the run after the kill" "$(cat web.log)" "GET /big.zip Range: bytes=$held- If-Range: \""

finish
