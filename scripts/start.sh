#!/usr/bin/env bash
# Installs what is missing, builds, and starts the configurator. Its workspace lies beside the
# executable, in build/bin.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" "" configurator serupdate netupdate
exec "$root/build/bin/configurator" "$@"
