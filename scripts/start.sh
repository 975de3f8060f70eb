#!/usr/bin/env bash
# start.sh [--vnc[=PORT]] [--offscreen] [-- COMMAND...]
#
# The demo without hardware: installs what is missing, builds the programs, lays out the demo
# folder (build/demo: the programs, the shipped languages and demo firmware in MASTER), starts the
# simulated device at wire speed behind the port DEMO_FOLDER/ttySIM0 and starts the configurator
# there. Closing the configurator (or Ctrl-C) stops the device. A second run reuses the folder and
# keeps the configurations and the settings file.
#
#   --vnc[=PORT]  serve the windows through the toolkit's VNC platform on PORT (5900 unless given)
#   --offscreen   run without any window (QT_QPA_PLATFORM=offscreen), for a scripted try
#   -- COMMAND    run COMMAND in the demo's environment instead of the configurator (tests do)
#
# Environment: DEMO_BIN_DIR names a folder with the programs already built (then nothing is
# installed or built); DEMO_FOLDER overrides where the demo folder lies.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

platform=""
command=()
while [ $# -gt 0 ]; do
  case $1 in
    --vnc) platform="vnc:port=5900" ;;
    --vnc=*)
      port=${1#--vnc=}
      if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
        echo "start.sh: --vnc wants a port number from 1 to 65535, not \"$port\"" >&2
        exit 2
      fi
      platform="vnc:port=$port" ;;
    --offscreen) platform="offscreen" ;;
    --) shift; command=("$@"); break ;;
    *) echo "usage: start.sh [--vnc[=PORT]] [--offscreen] [-- COMMAND...]" >&2; exit 2 ;;
  esac
  shift
done

if [ -n "$platform" ]; then
  export QT_QPA_PLATFORM=$platform
elif [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat <<EOF
The configurator needs a desktop session, and this one has none (neither DISPLAY nor
WAYLAND_DISPLAY is set). Two ways to try it anyway:

  bash scripts/start.sh --vnc[=PORT]
      serves the windows over VNC on PORT (5900 unless given); point a VNC viewer at the
      address it prints.
  bash scripts/start.sh --offscreen
      runs without any window, for a scripted try.
EOF
  exit 1
fi

if [[ ${QT_QPA_PLATFORM:-} == vnc* ]]; then
  port=5900  # the toolkit's own default
  [[ $QT_QPA_PLATFORM =~ port=([0-9]+) ]] && port=${BASH_REMATCH[1]}
  # The toolkit's VNC server carries on without a window when its port is taken.
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "start.sh: port $port is in use; choose another with --vnc=PORT" >&2
    exit 1
  fi
fi

if [ -n "${DEMO_BIN_DIR:-}" ]; then
  bin=$DEMO_BIN_DIR
else
  bash "$root/scripts/install-deps.sh"
  bash "$root/scripts/build.sh" "$root/build" "" configurator serupdate netupdate simdevice loopback_bind
  bin=$root/build/bin
fi
demo=${DEMO_FOLDER:-$root/build/demo}

# The programs are copied, not linked: the configurator's workspace is the folder of its own
# executable. PROJECTS, DOWNLOAD and the settings file belong to the user and are never touched.
mkdir -p "$demo/LANGUAGE"
cp -f "$bin/configurator" "$bin/serupdate" "$bin/netupdate" "$demo/"
if compgen -G "$bin/LANGUAGE/*" >/dev/null; then
  cp -f "$bin"/LANGUAGE/* "$demo/LANGUAGE/"
fi
bash "$root/scripts/demo-firmware.sh" "$demo/MASTER"

port_link=$demo/ttySIM0
coproc SIM { exec "$bin/simdevice" --link "$port_link"; }
sim_pid=$SIM_PID
# Own copies of the device's pipes: bash drops the coprocess's own when the device ends.
exec {sim_in}>&"${SIM[1]}" {sim_out}<&"${SIM[0]}"
eval "exec ${SIM[1]}>&- ${SIM[0]}<&-"
app=""
stop() {
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
    kill -TERM "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  echo quit >&"$sim_in" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

read -r -t 10 device <&"$sim_out" || { echo "start.sh: the simulated device did not start" >&2; exit 1; }
echo "Simulated device on $device, listed in the serial update dialog as $port_link"
export EXTRA_SERIAL_PORTS=$port_link${EXTRA_SERIAL_PORTS:+:$EXTRA_SERIAL_PORTS}
export DEMO_FOLDER=$demo
if [[ ${QT_QPA_PLATFORM:-} == vnc* ]]; then
  # The toolkit's VNC server asks no password and cannot be told where to listen: a preloaded
  # bind() of ours keeps it on the loopback address. The library carries no sanitizer runtime, so
  # a sanitizer build of the configurator must not insist on coming first.
  export LD_PRELOAD=$bin/loopback_bind.so${LD_PRELOAD:+:$LD_PRELOAD}
  export ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
  echo "The windows are served over VNC: point a VNC viewer at 127.0.0.1:$port (on this machine)."
  echo "It listens on this machine's loopback address only and asks no password; from another"
  echo "machine, reach it through an SSH tunnel (ssh -L $port:127.0.0.1:$port this-host)."
fi

[ ${#command[@]} -gt 0 ] || command=("$demo/configurator")
# In the background, so that the traps run at once when a signal comes.
"${command[@]}" {sim_in}>&- {sim_out}<&- &
app=$!
status=0
wait "$app" || status=$?
app=""
exit "$status"
