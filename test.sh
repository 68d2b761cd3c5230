#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up on a fresh Debian machine and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
# The quick checks first: a slip costs seconds, not a build.
scripts/check-format.sh
scripts/check-layers.sh
# The benchmarks are built by scripts/bench.sh, and by CI to keep them compiling.
scripts/build.sh -DGARRISON_TESTS=ON -DGARRISON_BENCH=OFF
# Inside a network namespace of its own where a packet to anywhere but
# loopback fails the run (scripts/loopback-only.sh).
scripts/loopback-only.sh build/tools/garrison-leakwatch ctest --test-dir build --output-on-failure -j"$(nproc)"
