#!/usr/bin/env bash
# bench.sh [BUILD_DIR]: builds the benchmarks without sanitizers and runs them: the configurator's
# start (time to its main window shown under the offscreen platform, peak memory), then the
# updater's transfer (about three minutes: a 128 KiB image written and read back at 115200 bit/s
# by the engine alone, by the engine with the link trace on, and by the serupdate program with its
# window offscreen, against the wire's bound with and without the 10 ms quiet window), then the
# link behind a simulated FTDI-like USB adapter (about two minutes, under umockdev-wrapper: a 64 KiB
# image without an adapter, behind a 16 ms and a 4 ms latency timer where the driver refuses low
# latency, and behind a 16 ms one where it grants it), then the link against strict, slow and busy
# devices (about three minutes: each device behaviour's time
# against its reference, see bench/device_bench.cpp), then the update history at 1,000,000 rows (about 250 MB in a temporary folder:
# time to its window showing the newest rows, that window's peak memory, time of one more row,
# time and memory of exporting it all), then several ports at once (about two minutes: a 16 KiB
# firmware and the image written and read back through serupdate-batch on one port alone and on
# eight simulated devices at once: the ratio of their times, the processor share of all updaters,
# every device's memory; and eight with one adapter pulled: the time from the pull to its end),
# last eight simulated devices updated at once by the configurator's batch engine (about a minute:
# one alone, then eight together; wall time, processor share of the configurator and the updaters,
# the history's rows).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-bench}
bash "$root/scripts/build.sh" "$dir" "" configurator_start_bench transfer_bench adapter_bench device_bench simdevice serupdate \
  history_bench history_open_probe batch_bench serupdate-batch configurator_batch_bench
"$dir/bin/configurator_start_bench"
"$dir/bin/transfer_bench"
umockdev-wrapper "$dir/bin/adapter_bench"
"$dir/bin/device_bench"
"$dir/bin/history_bench"
"$dir/bin/batch_bench"
"$dir/bin/configurator_batch_bench"
