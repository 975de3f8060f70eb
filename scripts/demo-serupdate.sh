#!/usr/bin/env bash
# Installs what is missing, builds, and shows serupdate writing firmware and configuration into the
# simulated device (paced at 115200 bit/s) and reading both back. Extra arguments replace the four
# operation tokens, e.g. "NO NO NO PR" for a read of the configuration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" "" serupdate simdevice

demo="$root/build/demo-serupdate"
bash "$root/scripts/demo-firmware.sh" "$demo/MASTER"
[ -f "$demo/bank_A.bin" ] || { printf '\x03\x01'; head -c 298 /dev/zero; } > "$demo/bank_A.bin"

coproc SIM { exec "$root/build/bin/simdevice"; }
read -r port <&"${SIM[0]}"
echo "simulated device on $port"

ops=("$@")
[ ${#ops[@]} -eq 4 ] || ops=(FW FR PW PR)
"$root/build/bin/serupdate" "$port" "${ops[@]}" "$demo/MASTER/" "$demo/bank_A.bin" 0 || true

echo quit >&"${SIM[1]}"
wait "$SIM_PID" 2>/dev/null || true
