#!/usr/bin/env bash
# package.sh [BUILD_DIR]: builds the installed programs without sanitizers, with Debian's hardening
# flags and the install setting (VELDRIN_INSTALLED), and makes the Debian package with cpack
# (dependencies computed from the programs' libraries); prints the .deb's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-package}
bash "$root/scripts/install-deps.sh"

# The flags a Debian build would use, fortify and bind-now included; from the source folder, whose
# path they map away from the debugging information.
eval "$(cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"

# Packaging builds only what it installs, not the tests and tools first.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSANITIZER= -DVELDRIN_INSTALLED=ON \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$dir" --target configurator serupdate serupdate-batch package_files
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/*.deb
