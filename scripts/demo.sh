#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The loopback demo: a game server with its Auto-Addon server, the central
# server, and a sample game folder made on the spot. With a display it opens
# the Garrison window on them; without one (or with --cli) it shows what
# garrison-cli makes of them. Everything it writes goes to a temporary
# working directory.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
bin=$repo/build
cli=$bin/src/cli/garrison-cli
window=yes
address=
while [ $# -gt 0 ]; do
  case $1 in
    --cli) window=no ;;
    --address)
      [ $# -ge 2 ] || { echo "run.sh: --address needs an address in 127.0.0.0/8" >&2; exit 2; }
      address=$2
      shift
      ;;
    --address=*) address=${1#--address=} ;;
    -h | --help)
      echo "usage: ./run.sh [--cli] [--address 127.X.Y.Z]"
      echo "  --cli        the command-line tour, even on a desktop"
      echo "  --address A  the loopback address the demo's servers use (default: a free one, chosen at random)"
      exit 0
      ;;
    *) echo "run.sh: unknown option \"$1\" (try --help)" >&2; exit 2 ;;
  esac
  shift
done
# The demo's servers use the game's own ports, each demo on a loopback
# address of its own, so that two demos (or anything on 127.0.0.1) never meet.
in_use() { [ -n "$(ss -Hlnut "src $1" 2> /dev/null)" ]; }
if [ -n "$address" ]; then
  if ! [[ $address =~ ^127\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})$ ]] || [ "${BASH_REMATCH[1]}" -gt 255 ] ||
    [ "${BASH_REMATCH[2]}" -gt 255 ] || [ "${BASH_REMATCH[3]}" -gt 254 ] || [ "${BASH_REMATCH[3]}" -eq 0 ]; then
    echo "run.sh: \"$address\" is no loopback address: the demo runs on 127.0.0.0/8 only (for example 127.0.0.2)" >&2
    exit 2
  fi
  if in_use "$address"; then
    echo "run.sh: something already listens on $address: choose another address, or leave --address out" >&2
    exit 1
  fi
else
  for _ in $(seq 50); do
    address="127.$((RANDOM % 254 + 1)).$((RANDOM % 256)).$((RANDOM % 254 + 1))"
    in_use "$address" || break
  done
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ ! -x "$bin/src/gui/garrison" ]; then
  window=no
fi
# The peers live as long as the window; the tour needs a minute.
seconds=60
[ "$window" = yes ] && seconds=86400
# nginx's workers never run as root: as root they are nobody, who must be able to read the zips.
work=$("$repo/tools/nginx/served-temp-folder.sh")
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

# What the Auto-Addon server offers: three packages, zipped here. One is needed,
# one optional, and one whose auto-addon.txt puts its add-on into a mod folder.
mkdir -p packs/tanks packs/maps packs/ww2 zips
echo "a tank add-on" > packs/tanks/demo_tanks.pbo
echo "an island" > packs/maps/demo_island.pbo
echo "ww2 planes" > packs/ww2/ww2_planes.pbo
cat > packs/ww2/auto-addon.txt <<'TXT'
AUTOADDON_START
PACKAGE "WW2 planes"
INSTALL "*.pbo" "@WW2_MP_V3\addons\"
AUTOADDON_END
TXT
(cd packs/tanks && zip -q "$work/zips/tanks.zip" demo_tanks.pbo)
(cd packs/maps && zip -q "$work/zips/maps.zip" demo_island.pbo)
(cd packs/ww2 && zip -q "$work/zips/ww2.zip" ww2_planes.pbo auto-addon.txt)
# nginx serves the zips and the news banner.
cp "$repo/resources/demo/banner.gif" zips/
web="$address:8080"
"$repo/tools/nginx/serve-folder.sh" zips "$web" nginx > /dev/null 2>&1 &
pids+=($!)
cat > aaserver.ini <<INI
[server]
game = $address:2302
password = demo
bind = $address
zips = $work/zips
base_url = http://$web/
name = Garrison demo server
info = Coop every evening
admin = admin@example.org

[package tanks.zip]
priority = 7
comment = Needed for the demo mission

[package maps.zip]
priority = 2

[package ww2.zip]
priority = 7
INI
"$bin/tools/garrison-gameserver" --bind $address --port 2302 --name "Garrison demo server" --mission "CTF Eden" \
  --mod "RES;@WW2_MP_V3" --player "Alice:12:3" --player "Bob:7:5" --join "3:Carl:0:0" --leave "3:Alice" \
  --state 0:13 --state 3:14 --fragment-size 120 --order shuffle --seconds "$seconds" > /dev/null &
pids+=($!)
"$bin/src/aaserver/garrison-aaserver" --config aaserver.ini > aaserver.log &
pids+=($!)
"$bin/src/central/garrison-central" --bind $address --picture-url "http://$web/banner.gif" \
  --news-text "Welcome to the Garrison demo" --link http://$address/garrison.html \
  --poll $address:2302 > /dev/null &
pids+=($!)
# The Internet page of the browser and `garrison-cli master`: a master listing the demo server and
# eight more with a few players each, encrypted as the games ask for it.
"$bin/tools/garrison-gameserver" --bind $address --port 2402 --count 8 --name "Loopback server" \
  --seconds "$seconds" > /dev/null &
pids+=($!)
python3 "$repo/tools/master/master_peer.py" --bind $address --port 28900 --server $address:2303:opflashr \
  --range $address:2403:8 --enctype encrypted > /dev/null &
pids+=($!)

mkdir -p game/AddOns game/Res/AddOns game/@WW2_MP_V3/addons game/Missions
echo "demo" > game/FlashpointResistance.exe
for name in 6g30 abox apac; do echo "$name" > game/AddOns/$name.pbo; done
echo "an add-on" > game/AddOns/demo_pack_1.pbo
echo "switched off" > game/Res/AddOns/demo_pack_2.pbx
echo "ww2" > game/@WW2_MP_V3/addons/ww2_tanks.pbo
echo "mission" > game/Missions/my_mission.pbo
# The game server answers once it listens; a busy machine may take a while.
ready=no
for _ in $(seq 300); do
  "$cli" query "$address" --seconds 0.2 > /dev/null 2>&1 && { ready=yes; break; }
done
if [ "$ready" = no ]; then
  echo "run.sh: the demo's game server on $address:2302 did not answer within a minute" >&2
  exit 1
fi
echo "The demo's servers are on $address: game servers on ports 2302 and 2402 to 2417, Auto-Addon 2322,"
echo "central 48124, master 28900, web $web. (./run.sh --address 127.X.Y.Z chooses the address.)"
echo

if [ "$window" = yes ]; then
  "$cli" discover --game-folder game > /dev/null
  "$cli" scan > /dev/null
  "$cli" servers --add --address $address:2302 --password demo --name "Garrison demo server" > /dev/null
  # Friends on the Internet page, and the watch's first news on the desktop.
  "$cli" buddies add Bob
  "$cli" buddies add "Player 5.*"
  # News and the server browser come from the demo's central server.
  echo "central_host = $address" >> garrison-linux.conf
  echo "master_hosts = $address" >> garrison-linux.conf
  echo "Garrison is open on the loopback demo (working folder $work); close its window to end the demo."
  "$bin/src/gui/garrison"
  exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "(No display: here is the command-line tour. On a desktop, ./run.sh opens the Garrison window;"
  echo " ./run.sh --cli always shows this tour.)"
  echo
fi

show() {
  echo "\$ garrison-cli $*"
  "$cli" "$@"
  echo
}
show --version
show query $address --password demo
echo "(three seconds later: Alice has left, Carl has joined, the briefing is over)"
sleep 3
show query $address:2302 --password demo --json
show news $address
show browse $address --seconds 1
show master $address
show buddies add Bob
show watch --master $address --once
show lang DSTR_MAIN_TITLE DSTR_MANAGER_PK_POP_SHOW
show discover --game-folder game
show scan
show files --package "<Unknown addons>"
show offered $address --password demo
show download $address --password demo
show packages
"$cli" servers --add --address $address:2302 --password demo --name "Garrison demo server" > /dev/null
show launch --dry-run --keep-my-mods
