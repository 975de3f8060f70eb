#!/usr/bin/env bash
# package.sh [BUILD_DIR]: builds the installed programs without sanitizers and makes the Debian
# package with cpack (dependencies computed from the programs' libraries); prints the .deb's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-package}
bash "$root/scripts/install-deps.sh"

# Packaging builds only what it installs, not the tests and tools first.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSANITIZER= \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$dir" --target configurator serupdate
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/*.deb
