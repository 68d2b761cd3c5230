# SPDX-License-Identifier: GPL-3.0-or-later
# Shared checks of the garrison-cli scripts; each ends with `finish`.
failures=0
checks=0
fail() { # message...
  echo "FAIL: $*"
  failures=$((failures + 1))
}
status_is() { # description, command status, expected status
  checks=$((checks + 1))
  [ "$2" -eq "$3" ] || fail "$1 (exit $2, expected $3)"
}
contains() { # description, text, wanted
  checks=$((checks + 1))
  grep -qF -- "$3" <<< "$2" || fail "$1: no '$3' in:"$'\n'"$2"
}
same() { # description, got, wanted
  checks=$((checks + 1))
  [ "$2" = "$3" ] || fail "$1: got [$2], wanted [$3]"
}
holds() { # description, command...
  checks=$((checks + 1))
  local description=$1
  shift
  "$@" || fail "$description"
}
finish() {
  echo "$((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}
# Runs the script in a fresh working directory, removed at the end.
enter_work_folder() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
}
# The same, for a test whose files nginx serves: its workers must reach them.
enter_served_work_folder() {
  work=$("$(dirname "${BASH_SOURCE[0]}")/../../tools/nginx/served-temp-folder.sh") || exit 1
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
}
# A helper gets this long to be ready, however busy the machine is.
ready_seconds=60
# Waits until the command succeeds; when it never does, shows what the
# helper itself printed, so the failure says why.
wait_ready() { # description, the helper's output files (separated by spaces), command...
  checks=$((checks + 1))
  local description=$1 outputs=$2 deadline=$((SECONDS + ready_seconds)) output
  shift 2
  until "$@" > /dev/null 2>&1; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "$description: not ready after $ready_seconds s"
      for output in $outputs; do
        echo "--- $output:"
        cat "$output" 2>&1
      done
      return 1
    fi
    sleep 0.05
  done
}
# Waits until a peer's output file says it listens.
wait_listening() { # file
  wait_ready "$1: the peer says it listens" "$1" grep -q listening "$1"
}
# Waits until an HTTP server answers at all (any status but curl's 000).
wait_http() { # address:port, the helper's output files
  wait_ready "http://$1/ answers" "$2" bash -c "[ \"\$(curl -s -o /dev/null -w '%{http_code}' 'http://$1/')\" != 000 ]"
}
golden_folder="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/golden"
# Compares output with a golden file in golden/, once what changes from run
# to run is masked: the work folder, durations, install dates, pings. With
# GOLDEN_UPDATE=1 it writes the golden file instead (review it by eye).
golden() { # description, output, golden file name
  checks=$((checks + 1))
  local file masked
  file="$golden_folder/$3"
  masked=$(printf '%s\n' "$2" | sed -e "s|$work|<work>|g" -e 's/"seconds": [0-9.e+-]*/"seconds": "<masked>"/' \
    -e 's/"install_date": "[^"]*"/"install_date": "<masked>"/' -e 's/"ping": [0-9]*/"ping": "<masked>"/' \
    -e 's/^Ping\( *\)[0-9]* ms$/Ping\1<masked>/')
  if [ "${GOLDEN_UPDATE:-}" = 1 ]; then
    printf '%s\n' "$masked" > "$file"
    return
  fi
  diff -u "$file" <(printf '%s\n' "$masked") > golden.diff || fail "$1: differs from golden/$3:"$'\n'"$(cat golden.diff)"
}
