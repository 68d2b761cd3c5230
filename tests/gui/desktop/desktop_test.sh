#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real window on a virtual screen under a real window manager (openbox),
# as a player and a screen reader meet it: every control named and every
# value read through AT-SPI, and the window back exactly where it was closed,
# start after start.
set -u
garrison=$1
cli=$2
tools=$3
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${GARRISON_DESKTOP:-}" ]; then
  export GARRISON_DESKTOP=1
  exec dbus-run-session -- bash "$0" "$@"
fi
. "$here/../../cli/checks.sh"
enter_work_folder
# A runtime folder of its own: the one-instance socket lives there, and a
# Garrison the user (or an earlier run) left open must not answer for ours.
export HOME="$work/home" WINEPREFIX="$work/prefix" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
address="127.$(($$ % 250 + 1)).$((($$ / 250) % 250 + 1)).13"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# Xvfb picks a free display itself and names it once it takes clients, so two
# screens started at once never share one (xvfb-run -a guesses from lock files).
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3> display.number > xvfb.log 2>&1 &
pids+=($!)
wait_ready "the virtual screen takes clients" xvfb.log grep -q '^[0-9][0-9]*$' display.number
export DISPLAY=":$(cat display.number)"
dbus-update-activation-environment DISPLAY
/usr/libexec/at-spi-bus-launcher --launch-immediately > /dev/null 2>&1 &
pids+=($!)
# Now and then openbox says it cannot open a display that every other client
# reaches (seen on this screen and under xvfb-run); it is started again.
openbox=''
openbox_manages_screen() {
  if [ -z "$openbox" ] || ! kill -0 "$openbox" 2> /dev/null; then
    openbox >> openbox.log 2>&1 &
    openbox=$!
    pids+=("$openbox")
  fi
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}
wait_ready "openbox manages the screen" openbox.log openbox_manages_screen

mkdir -p game/AddOns
echo exe > game/FLASHPOINTRESISTANCE.EXE
cat > offered.json << JSON
{"server": ["Evening coop", "Coop every evening", "admin@example.org", ""],
 "packages": [{"name": "Tanks", "url": "http://127.0.0.1/tanks.zip", "zip_size": 1000, "priority": 7,
               "files": [{"path": "addons\\\\tanks.pbo", "size": 5, "crc": "12345678"}]}]}
JSON
"$tools/garrison-gameserver" --bind "$address" --port 2302 --seconds 120 > game.log &
pids+=($!)
"$tools/garrison-autoaddon" --bind "$address" --port 2322 --password pw --offered offered.json --seconds 120 \
  > addon.log &
pids+=($!)
"$tools/garrison-gameserver" --bind "$address" --port 2402 --name Busy --player a --player b --seconds 120 \
  > busy.log &
pids+=($!)
python3 "$here/../../../tools/master/master_peer.py" --bind "$address" --port 28900 --server "$address:2403" \
  > master.log &
pids+=($!)
wait_listening game.log
wait_listening addon.log
wait_listening busy.log
wait_listening master.log
echo "master_hosts = $address" > garrison-linux.conf
echo a > garrison-buddies.txt
"$cli" discover --game-folder game > /dev/null
"$cli" scan > /dev/null
"$cli" servers --add --address "$address:2302" --password pw --name Club > /dev/null

window_id() {
  local id i
  for i in $(seq 600); do
    id=$(xdotool search --onlyvisible --name '^Garrison \(with' 2> /dev/null | head -1)
    [ -n "$id" ] && echo "$id" && return 0
    sleep 0.1
  done
  return 1
}
# The client area's place on the screen.
place_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x "," y}'
}
# Closes the window as the session's end does, and waits until it has saved.
close_garrison() {
  kill -TERM "$1"
  wait "$1"
  status_is "garrison ended cleanly" $? 0
}

"$garrison" > garrison.log 2>&1 &
pid=$!
id=$(window_id)
holds "the window appears" test -n "$id" || cat garrison.log
# The window holds the working folder: a script waits, then says who has it, and changes nothing.
"$cli" activate --package '<Unknown addons>' 2> err.txt
status_is "a command beside the window" $? 1
contains "names the window" "$(cat err.txt)" "Another Garrison (pid $pid) is using this folder"
out=$(/usr/bin/python3 "$here/accessibility.py" main "$address:2302" 2>&1)
status_is "the main window through AT-SPI: $out" $? 0
out=$(/usr/bin/python3 "$here/accessibility.py" manager 2>&1)
status_is "the Manager through AT-SPI: $out" $? 0
out=$(/usr/bin/python3 "$here/accessibility.py" browser 2>&1)
status_is "the server browser through AT-SPI: $out" $? 0

# Minimised into a real XEmbed tray (trayer, as XFCE, MATE and LXDE have): a
# right click opens the icon's menu, Show brings the window back; the program lives on throughout.
trayer --edge bottom --align right --widthtype request --height 32 > trayer.log 2>&1 &
pids+=($!)
tray_icon() { # the icon's window, embedded in the tray
  xwininfo -root -tree | awk '/"Garrison": \("garrison" "Garrison"\)/ && !/1x1\+/ {print $1; exit}'
}
tray_menu() { # the icon's menu, open: with the window hidden, a second window beside the icon
  [ "$(xdotool search --onlyvisible --class garrison 2> /dev/null | wc -l)" -ge 2 ]
}
right_click_tray() {
  wait_ready "the icon is in the tray" trayer.log bash -c "$(declare -f tray_icon); [ -n \"\$(tray_icon)\" ]"
  # An icon listed in the tree may not be embedded yet, and then the click is lost: click again
  # after a while without a menu, as a player would.
  for _ in $(seq 10); do
    xdotool mousemove --window "$(tray_icon)" 8 8 click 3
    for _ in $(seq 100); do
      tray_menu && break 2
      sleep 0.05
    done
  done
  wait_ready "the tray menu opens" garrison.log bash -c "$(declare -f tray_menu); tray_menu"
}
wait_ready "trayer runs" trayer.log bash -c "xwininfo -root -tree | grep -q '\"panel\": (\"panel\" \"trayer\")'"
xdotool windowminimize "$id"
wait_ready "minimised into the tray" garrison.log bash -c "! xdotool search --onlyvisible --name '^Garrison \\(with' > /dev/null"
right_click_tray
holds "alive after the right click" kill -0 "$pid"
xdotool key s
wait_ready "Show brings the window back" garrison.log xdotool search --onlyvisible --name '^Garrison \(with'
holds "alive after Show" kill -0 "$pid"

xdotool windowmove "$id" 200 150
for _ in $(seq 300); do
  [ "$(place_of "$id")" = "200,150" ] && break
  sleep 0.1
done
placed=$(place_of "$id")
same "moved by the window manager" "$placed" "200,150"
close_garrison "$pid"
for run in 1 2 3; do
  "$garrison" > garrison.log 2>&1 &
  pid=$!
  id=$(window_id)
  # The window manager frames it a moment after it appears.
  for _ in $(seq 300); do
    [ "$(place_of "$id")" = "$placed" ] && break
    sleep 0.1
  done
  same "start $run: where it was closed" "$(place_of "$id")" "$placed"
  close_garrison "$pid"
done
# Closed with only its corner on the screen, it comes back where it can be reached.
"$garrison" > garrison.log 2>&1 &
pid=$!
id=$(window_id)
xdotool windowmove "$id" 1240 880
wait_ready "moved off the edge" garrison.log bash -c "$(declare -f place_of); [ \"\$(place_of $id)\" != \"$placed\" ]"
close_garrison "$pid"
"$garrison" > garrison.log 2>&1 &
pid=$!
id=$(window_id)
wait_ready "back on the screen" garrison.log bash -c "$(declare -f place_of); IFS=, read -r x y <<< \"\$(place_of $id)\"; [ \"\$x\" -le 1160 ] && [ \"\$y\" -le 876 ]"
close_garrison "$pid"
# Quit in the tray's menu ends the program as its Close button does.
"$garrison" > garrison.log 2>&1 &
pid=$!
id=$(window_id)
xdotool windowminimize "$id"
wait_ready "minimised again" garrison.log bash -c "! xdotool search --onlyvisible --name '^Garrison \\(with' > /dev/null"
right_click_tray
xdotool key q
wait "$pid"
status_is "Quit in the tray's menu ends Garrison cleanly" $? 0
finish
