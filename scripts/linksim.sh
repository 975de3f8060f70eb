#!/usr/bin/env bash
# linksim.sh [--device-behaviours] [RUNS [SEED]] | [--device-behaviours] repeat SEED |
# show JOB CASE FAULT|SETTING...: builds the link's simulation without sanitizers and runs it.
# With numbers: RUNS random fault schedules (1,000,000 unless given)
# of up to six faults each, over every job and transfer the proofs use, from SEED (printed; random
# unless given), each held against the link's rules; prints the figures and every broken schedule's
# seed, and exits non-zero if there is one. "repeat SEED" runs one schedule again with the link's
# trace, "show" one written out (see tools/linksim/linksim.cpp). --device-behaviours lets the
# device also be strict, slow, deaf while busy, answer twice, reset, go quiet and lose answers in
# bursts. Not part of the test command: a million schedules take a few minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${LINKSIM_BUILD_DIR:-$root/build-soak}
bash "$root/scripts/build.sh" "$dir" "" linksim_cmd >/dev/null
behaviours=()
if [ "${1:-}" = --device-behaviours ]; then
  behaviours=(--device-behaviours)
  shift
fi
case "${1:-}" in
  repeat|show) exec "$dir/bin/linksim" "${behaviours[@]}" "$@" ;;
  *) exec "$dir/bin/linksim" "${behaviours[@]}" random "${1:-1000000}" "${2:-$(date +%s)}" ;;
esac
