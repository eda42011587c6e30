#!/usr/bin/env bash
# Installs what is missing, builds the console and starts it on the demo bank.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONTEST_TESTS=OFF -DCONTEST_BENCH=OFF >/dev/null
cmake --build build --target contest-console demo_bank
if [ -z "${DISPLAY:-}" ]; then
  echo "No X display (DISPLAY is unset): start the console from a desktop session, or set DISPLAY." >&2
  exit 1
fi
exec build/app/contest-console
