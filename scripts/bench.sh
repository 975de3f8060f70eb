#!/usr/bin/env bash
# bench.sh [BUILD_DIR]: builds the benchmarks without sanitizers and runs them: the configurator's
# start (time to its main window shown under the offscreen platform, peak memory), then the
# updater core's transfer (about a minute: a 128 KiB image written and read back at 115200 bit/s).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-bench}
bash "$root/scripts/build.sh" "$dir" "" configurator_start_bench transfer_bench simdevice
"$dir/bin/configurator_start_bench"
"$dir/bin/transfer_bench"
