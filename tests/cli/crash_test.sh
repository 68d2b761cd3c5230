#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# garrison-cli killed at random moments while it installs, switches add-ons
# off and on, and downloads; after each kill the next command sets the
# folder right: the database and the game folder agree, no part file is
# left, and a package is either whole or not there.
set -u
cli=$1
tools=$2
address="127.$(($$ % 250 + 1)).$((($$ / 250) % 250 + 1)).31"
. "$(dirname "$0")/checks.sh"
enter_work_folder
kills=${CRASH_KILLS:-45}

mkdir -p game/AddOns
echo exe > game/OperationFlashpoint.exe
"$cli" scan --game-folder game > /dev/null
status_is "scan" $? 0
# Large enough that a kill lands in the middle of the writes, many enough that it lands among the renames.
mkdir -p big
for i in $(seq 24); do head -c 1500000 /dev/urandom > big/big$i.pbo; done
for i in $(seq 600); do echo "small $i" > big/small$i.pbo; done
(cd big && zip -q -0 ../Big.zip ./*.pbo)
# Two packages a server offers, to download one after the other.
for name in tanks maps; do
  mkdir -p $name && for i in $(seq 12); do head -c 1000000 /dev/urandom > $name/$name$i.pbo; done
  (cd $name && zip -q -0 "../$name.zip" ./*.pbo)
done
files() { # package
  local sep=""
  for f in "$1"/*.pbo; do
    printf '%s{"path": "addons\\\\%s", "from": "%s"}' "$sep" "$(basename "$f")" "$f"
    sep=", "
  done
}
cat > offered.json << JSON
{"server": ["Crash coop"],
 "packages": [
  {"name": "Tanks", "url": "file://$work/tanks.zip", "zip_size": $(stat -c %s tanks.zip), "priority": 7,
   "files": [$(files tanks)]},
  {"name": "Maps", "url": "file://$work/maps.zip", "zip_size": $(stat -c %s maps.zip), "priority": 7,
   "files": [$(files maps)]}]}
JSON
"$tools/garrison-gameserver" --bind "$address" --port 2302 --seconds 600 > game.log &
game_pid=$!
"$tools/garrison-autoaddon" --bind "$address" --port 2322 --password pw --offered offered.json --seconds 600 \
  > addon.log &
addon_pid=$!
trap 'kill $game_pid $addon_pid 2> /dev/null; rm -rf "$work"' EXIT
wait_listening game.log
wait_listening addon.log

# The database's files against the disk: each file where the database says,
# at its size, and nothing on disk the database does not know.
agree() {
  "$cli" files --json > files.json 2> recover.txt || { echo "files failed: $(cat recover.txt)"; return 1; }
  python3 - "$work/game" files.json << 'PY'
import json, os, sys
game, listing = sys.argv[1], json.load(open(sys.argv[2]))
known = {}
for f in listing:
    if f["folder"]:
        continue
    folder = os.path.dirname(f["path"].replace("\\", "/"))
    path = os.path.join(game, folder, f["disk_name"])
    known[path.lower()] = f
    if f["status"] in ("", "Inactive"):
        if not os.path.isfile(path):
            sys.exit(f"{path} is {f['status'] or 'Active'} in the database but not on disk")
        if os.path.getsize(path) != f["size"]:
            sys.exit(f"{path} has {os.path.getsize(path)} bytes, the database says {f['size']}")
for root, _, names in os.walk(game):
    for name in names:
        path = os.path.join(root, name)
        if name.endswith(".part"):
            sys.exit(f"a part file is left: {path}")
        if path.lower() not in known:
            sys.exit(f"{path} is on disk but not in the database")
PY
}

finished=0
for kill in $(seq "$kills"); do
  # Every sixth time from an empty folder; a third of the kills land in
  # downloads, the rest in an install until one is whole, then in switches.
  if [ $((kill % 6)) -eq 0 ]; then
    rm -rf game/AddOns garrison.dat && mkdir game/AddOns && "$cli" scan > /dev/null
  fi
  if [ $((kill % 3)) -eq 0 ]; then
    "$cli" download "$address" --password pw --allow-file-urls > run.txt 2>&1 &
  elif ! "$cli" packages --json 2> /dev/null | grep -q '"Big"'; then
    "$cli" install Big.zip > run.txt 2>&1 &
  elif [ $((kill % 2)) -eq 0 ]; then
    "$cli" deactivate --package Big > run.txt 2>&1 &
  else
    "$cli" activate --package Big > run.txt 2>&1 &
  fi
  pid=$!
  # Anywhere from the start to well past the end of the work.
  sleep "0.$(printf '%03d' $((RANDOM % 600)))"
  kill -9 "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  holds "kill $kill: the database and the disk agree after the next start" agree
  grep -q "installed  *\(Big\|tanks\|maps\)" run.txt && finished=$((finished + 1))
done
echo "$kills kills; $finished commands finished before theirs"
# Whatever was cut short, the package installs and switches whole afterwards.
"$cli" packages --json | grep -q '"Big"' || "$cli" install Big.zip > /dev/null
"$cli" activate --package Big > /dev/null
status_is "activate after the kills" $? 0
holds "all agree at the end" agree
same "every add-on active" "$(find game/AddOns -name 'big*.pbo' -o -name 'small*.pbo' | wc -l)" 624
out=$("$cli" download "$address" --password pw --allow-file-urls --seconds 60 2>&1)
status_is "a download after the kills: $out" $? 0
holds "all agree after it" agree
same "both packages whole" "$(find game/AddOns -name 'tanks*.pbo' -o -name 'maps*.pbo' | wc -l)" 24
finish
