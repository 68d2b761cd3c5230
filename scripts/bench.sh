#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every benchmark in one run, each against what a user would run instead (or
# against its goal where nothing stands in for it), with the goal beside each
# figure. Arguments go to the scan benchmark: FOLDER FILES BYTES (by default
# a game folder of 200,000 files, 2 GB).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh -DGARRISON_TESTS=ON -DGARRISON_BENCH=ON
if [ $# -eq 0 ]; then
  set -- "${TMPDIR:-/tmp}/garrison-bench-game200k" 200000 2000000000
fi
build/tools/bench/garrison-bench-scan "$@"
build/tools/bench/garrison-bench-database
build/tools/bench/garrison-bench-recommend
build/tools/bench/garrison-bench-install
tools/bench/download-bench.sh
tools/bench/master-bench.sh build 200 1000
build/tools/bench/garrison-bench-aaserver 5000 1000
tools/bench/central-bench.sh build 2000
if [ -x build/tools/bench/garrison-bench-windows ]; then
  QT_QPA_PLATFORM=offscreen build/tools/bench/garrison-bench-windows
fi
