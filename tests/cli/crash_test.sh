#!/usr/bin/env bash
# garrison-cli killed at random moments while it installs and switches
# add-ons off and on; after each kill the next command sets the folder
# right: the database and the game folder agree, no part file is left, and
# a package is either whole or not there.
set -u
cli=$1
. "$(dirname "$0")/checks.sh"
enter_work_folder
kills=${CRASH_KILLS:-40}

mkdir -p game/AddOns
echo exe > game/OperationFlashpoint.exe
"$cli" scan --game-folder game > /dev/null
status_is "scan" $? 0
# Large enough that a kill lands in the middle of the writes, many enough that it lands among the renames.
mkdir -p big
for i in $(seq 24); do head -c 1500000 /dev/urandom > big/big$i.pbo; done
for i in $(seq 600); do echo "small $i" > big/small$i.pbo; done
(cd big && zip -q -0 ../Big.zip ./*.pbo)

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

installed=0
for kill in $(seq "$kills"); do
  # Installs until one is whole, then switches, and every fourth time installs again into an emptied folder.
  if "$cli" packages --json 2> /dev/null | grep -q '"Big"' && [ $((kill % 4)) -eq 0 ]; then
    rm -rf game/AddOns garrison.dat && mkdir game/AddOns && "$cli" scan > /dev/null
  fi
  if ! "$cli" packages --json 2> /dev/null | grep -q '"Big"'; then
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
  grep -q "installed Big" run.txt && installed=$((installed + 1))
done
echo "$kills kills; $installed installs finished before theirs"
# Whatever was cut short, the package installs and switches whole afterwards.
"$cli" packages --json | grep -q '"Big"' || "$cli" install Big.zip > /dev/null
"$cli" activate --package Big > /dev/null
status_is "activate after the kills" $? 0
holds "all agree at the end" agree
same "every add-on active" "$(find game/AddOns -name '*.pbo' | wc -l)" 624
finish
