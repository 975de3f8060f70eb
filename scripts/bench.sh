#!/usr/bin/env bash
# bench.sh [BUILD_DIR]: builds the updater core's benchmark without sanitizers and runs it
# (about a minute: a 128 KiB image written and read back at 115200 bit/s).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-bench}
bash "$root/scripts/build.sh" "$dir" "" transfer_bench simdevice
"$dir/bin/transfer_bench"
