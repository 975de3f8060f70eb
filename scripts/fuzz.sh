#!/usr/bin/env bash
# fuzz.sh TARGET SECONDS: builds the libFuzzer target TARGET with clang (address and undefined
# behaviour sanitizers) in build-fuzz and runs it for SECONDS on a copy of its seed corpus
# fuzz/corpus/TARGET. Failing inputs land in build-fuzz/findings/TARGET.
# fuzz.sh list: prints the targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}

targets() {
  for source in "$root"/fuzz/*.cpp; do basename "$source" .cpp; done
}

if [ "${1:-}" = list ]; then
  targets
  exit 0
fi
if [ $# -ne 2 ] || ! [[ $1 =~ ^[a-z_]+$ ]] || [ ! -f "$root/fuzz/$1.cpp" ] || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 TARGET SECONDS | $0 list" >&2
  exit 2
fi
target=$1
seconds=$2

if ! command -v clang++ >/dev/null; then
  echo "Installing: clang"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends clang </dev/null
fi

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVELDRIN_FUZZ=ON >/dev/null
cmake --build "$dir" --target "${target}_fuzz"

# The working corpus grows in the build folder; the seeds in the tree stay as they are.
corpus=$dir/corpus/$target
findings=$dir/findings/$target
mkdir -p "$corpus" "$findings"
cp -n "$root/fuzz/corpus/$target"/* "$corpus"/

export QT_QPA_PLATFORM=offscreen
# The file targets save a file for nearly every input, each synced to its disk: memory is faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$findings"
exec "$dir/bin/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$corpus"
