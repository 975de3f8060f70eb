#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole tree under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Qt-free updater core under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
bash "$root/scripts/build.sh" "$root/build-asan" address
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs")

echo "== ThreadSanitizer build of the updater core"
bash "$root/scripts/build.sh" "$root/build-tsan" thread
(cd "$root/build-tsan" && ctest --output-on-failure -j "$jobs")
