#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up on a fresh Debian machine and runs Garrison's loopback demo:
# the window on a desktop, the command-line tour without a display or with --cli.
set -euo pipefail
cd "$(dirname "$0")"
# Only what the program and the demo need: no tests, no benchmarks.
scripts/build.sh -DGARRISON_TESTS=OFF -DGARRISON_BENCH=OFF
exec scripts/demo.sh "$@"
