#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# GameDig, the client that server-list sites use, reads the loopback game
# server as garrison-cli query does: the server answers its query as a real one.
set -u
cli=$1
tools=$2
gamedig="$3/node_modules/gamedig/bin/gamedig.js"
address="127.$(( $$ % 250 + 1 )).$(( ($$ / 250) % 250 + 1 )).9"
. "$(dirname "$0")/checks.sh"
enter_work_folder
if [ ! -f "$gamedig" ]; then
  echo "FAIL: GameDig is not installed here; scripts/install-deps.sh --tests installs it"
  exit 1
fi

# Small fragments sent last first: the answer has to be put together.
"$tools/garrison-gameserver" --bind "$address" --port 2302 --name 'Caf'$'\xe9'' Ops' --map abel \
  --mission 'Hold Abel' --player $'Zo\xeb:3:1' --player 'Bob:0:2' --password --fragment-size 60 \
  --order reverse --seconds 60 > game.log &
pid=$!
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
wait_listening game.log

"$cli" query "$address:2302" --json > garrison.json
status_is "garrison-cli reads it" $? 0
node "$gamedig" --type ofr "$address:2302" > gamedig.json
status_is "GameDig runs" $? 0
holds "GameDig reads it" python3 -c 'import json, sys; assert "error" not in json.load(open("gamedig.json"))'

while IFS='|' read -r what ours theirs; do
  same "$what" "$(python3 -c "import json; g = json.load(open('garrison.json')); print($ours)")" \
    "$(python3 -c "import json; d = json.load(open('gamedig.json')); print($theirs)")"
done << 'LIST'
name|g["description"]|d["name"]
map|g["map"]|d["map"]
mission|g["mission"]|d["raw"]["gametype"]
state|g["game_state"]|d["raw"]["gstate"]
password|g["password_required"]|d["password"]
number of players|g["players"]|d["numplayers"]
players|[(p["name"], int(p["score"]), int(p["deaths"])) for p in g["player_list"]]|[(p["name"], p["raw"]["score"], p["raw"]["deaths"]) for p in d["players"]]
LIST
contains "the names as sent" "$(cat gamedig.json)" '"name":"Café Ops"'
contains "a player's name as sent" "$(cat gamedig.json)" '"name":"Zoë"'

finish
