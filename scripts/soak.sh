#!/usr/bin/env bash
# soak.sh [RUNS [SEED [RUN]]]: builds the soak driver, serupdate and the simulated device without
# sanitizers and runs RUNS updates (300 unless given) by the real serupdate against the simulated
# device at wire speed, with faults drawn at random from SEED (printed; random unless given). Each
# run's status lines are held against the device memory. RUN repeats that one run of a seed.
# Not part of the test command: 300 runs take about an hour. Once it has built, soaks with other
# seeds may run side by side (each starts its own simulated devices).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${SOAK_BUILD_DIR:-$root/build-soak}
bash "$root/scripts/build.sh" "$dir" "" soak simdevice serupdate
exec nice "$dir/bin/soak" "$@"
