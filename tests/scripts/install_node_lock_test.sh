#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/install-node-lock.py against a registry on loopback: packages land
# where the lock puts them, and a tarball that is not the one the lock names,
# or that names a file outside its folder, installs nothing and keeps the old.
set -u
installer="$1/scripts/install-node-lock.py"
. "$1/tests/cli/checks.sh"
enter_work_folder

# The lock's form of a hash, made with coreutils.
integrity() { # file
  echo "sha512-$(sha512sum "$1" | cut -c1-128 | tr a-f A-F | basenc --base16 -d | base64 -w0)"
}
# A package tarball as npm packs one: everything below "package/".
pack() { # tarball, then file=content pairs
  local tarball=$1 pair
  shift
  rm -rf package && mkdir package
  for pair in "$@"; do
    mkdir -p "package/$(dirname "${pair%%=*}")"
    printf '%s' "${pair#*=}" > "package/${pair%%=*}"
  done
  tar -czf "$tarball" package
}

mkdir -p registry/alpha/-/ registry/@scope/beta/-/ registry/gamma/-/
pack registry/alpha/-/alpha-1.0.0.tgz index.js='alpha' bin/alpha.js='#!/usr/bin/env node'
pack registry/@scope/beta/-/beta-2.1.0.tgz lib/beta.js='beta'
pack registry/gamma/-/gamma-0.3.0.tgz index.js='gamma, as alpha needs it'
pack registry/gamma/-/gamma-9.0.0.tgz index.js='gamma, at the top'
python3 - registry/evil-1.0.0.tgz << 'PY'
import io, sys, tarfile
with tarfile.open(sys.argv[1], "w:gz") as archive:
    for name in ("package/index.js", "package/../../escaped.js"):
        info = tarfile.TarInfo(name)
        info.size = 4
        archive.addfile(info, io.BytesIO(b"evil"))
PY

python3 -u -m http.server --bind 127.0.0.1 --directory registry 0 > registry.log 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
wait_ready "the registry listens" registry.log grep -q "port [0-9]" registry.log
port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' registry.log | head -1)
export npm_config_registry="http://127.0.0.1:$port/"

# A lock as npm writes one (lockfileVersion 3), in the order npm lists them.
write_lock() { # then path=tarball-in-registry=version[=command file] entries
  local entry path tarball version command commands
  {
    echo '{"name": "client", "lockfileVersion": 3, "requires": true, "packages": {"": {"name": "client"}'
    for entry in "$@"; do
      IFS='=' read -r path tarball version command <<< "$entry"
      commands=''
      [ -z "$command" ] || commands=", \"bin\": {\"${path##*/}\": \"$command\"}"
      printf ', "%s": {"version": "%s", "integrity": "%s"%s}' "$path" "$version" "$(integrity "registry/$tarball")" "$commands"
    done
    echo '}}'
  } > client/package-lock.json
}
mkdir client
write_lock node_modules/alpha=alpha/-/alpha-1.0.0.tgz=1.0.0=bin/alpha.js \
  node_modules/alpha/node_modules/gamma=gamma/-/gamma-0.3.0.tgz=0.3.0 \
  node_modules/@scope/beta=@scope/beta/-/beta-2.1.0.tgz=2.1.0 \
  node_modules/gamma=gamma/-/gamma-9.0.0.tgz=9.0.0

output=$(python3 "$installer" client 2>&1)
status_is "a good lock installs" $? 0
while IFS='|' read -r file content; do
  same "client/node_modules/$file" "$(cat "client/node_modules/$file" 2>&1)" "$content"
done << 'LIST'
alpha/index.js|alpha
alpha/node_modules/gamma/index.js|gamma, as alpha needs it
@scope/beta/lib/beta.js|beta
gamma/index.js|gamma, at the top
LIST
holds "the command a package names is executable" test -x client/node_modules/alpha/bin/alpha.js
holds "the other files are not" test ! -x client/node_modules/alpha/index.js

# Another tarball in place of the one the lock names.
cp registry/gamma/-/gamma-9.0.0.tgz registry/gamma/-/gamma-0.3.0.tgz
output=$(python3 "$installer" client 2>&1)
status_is "a tarball that is not the locked one is refused" $? 1
contains "the refusal names the package" "$output" "node_modules/alpha/node_modules/gamma: the tarball does not match"
same "the old install stays" "$(cat client/node_modules/alpha/node_modules/gamma/index.js)" "gamma, as alpha needs it"

# A tarball whose hash is the lock's, but that names a file outside its folder.
mkdir -p registry/evil/-/ && mv registry/evil-1.0.0.tgz registry/evil/-/
write_lock node_modules/evil=evil/-/evil-1.0.0.tgz=1.0.0
output=$(python3 "$installer" client 2>&1)
status_is "a tarball that climbs out is refused" $? 1
contains "the refusal names the file" "$output" "package/../../escaped.js"
holds "nothing was written outside" test ! -e escaped.js -a ! -e client/escaped.js
holds "the old install stays" test -f client/node_modules/@scope/beta/lib/beta.js

# A tarball with the right hash whose file stands where a folder must go:
# the unpacking fails half way, and the old install stays whole.
mkdir -p registry/clash/-/
python3 - registry/clash/-/clash-1.0.0.tgz << 'PY'
import io, sys, tarfile
with tarfile.open(sys.argv[1], "w:gz") as archive:
    for name in ("package/lib", "package/lib/clash.js"):
        info = tarfile.TarInfo(name)
        info.size = 5
        archive.addfile(info, io.BytesIO(b"clash"))
PY
write_lock node_modules/clash=clash/-/clash-1.0.0.tgz=1.0.0
output=$(python3 "$installer" client 2>&1)
status_is "a tarball that cannot be unpacked fails" $? 1
contains "and says so" "$output" "cannot be unpacked"
holds "the old install stays" test -f client/node_modules/@scope/beta/lib/beta.js
holds "nothing half unpacked is left" test ! -e client/.node_modules.new

# Nothing answers at the registry's address.
kill $server && wait $server 2> /dev/null
output=$(python3 "$installer" client 2>&1)
status_is "an unreachable registry fails" $? 1
contains "and says where it asked" "$output" "http://127.0.0.1:$port/clash/-/clash-1.0.0.tgz cannot be fetched"
finish
