#!/usr/bin/env bash
# start.sh [--vnc[=PORT]] [--offscreen] [--usb] [-- COMMAND...]
#
# The demo without hardware: installs what is missing, builds the programs, lays out the demo
# folder (build/demo: the programs, the shipped languages and demo firmware in MASTER), starts the
# simulated device at wire speed behind the port DEMO_FOLDER/ttySIM0 and starts the configurator
# there. Closing the configurator (or Ctrl-C) stops the device. The first run chooses the simulated
# port for the serial update dialog; a second run reuses the folder and keeps the configurations
# and the settings file.
#
#   --vnc[=PORT]  serve the windows over VNC on PORT (5900 unless given): a virtual X display of
#                 its own with a window manager, so that the updaters the configurator starts show
#                 in the same viewer, each with its close box
#   --offscreen   run without any window (QT_QPA_PLATFORM=offscreen), for a scripted try
#   --usb         simulated USB serial adapters: the configurator runs in a device bed of its own
#                 (umockdev), and "plug" or "pull" typed in this terminal plugs in or pulls out
#                 an adapter with a simulated device at the end of its cable
#   -- COMMAND    run COMMAND in the demo's environment instead of the configurator (tests do)
#
# Environment: DEMO_BIN_DIR names a folder with the programs already built (then nothing is
# installed or built); DEMO_FOLDER overrides where the demo folder lies.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

platform=""
vnc_port=""
usb=""
command=()
while [ $# -gt 0 ]; do
  case $1 in
    --vnc) vnc_port=5900 ;;
    --vnc=*)
      vnc_port=${1#--vnc=}
      if ! [[ $vnc_port =~ ^[0-9]+$ ]] || [ "$vnc_port" -lt 1 ] || [ "$vnc_port" -gt 65535 ]; then
        echo "start.sh: --vnc wants a port number from 1 to 65535, not \"$vnc_port\"" >&2
        exit 2
      fi ;;
    --offscreen) platform="offscreen" ;;
    --usb) usb=1 ;;
    --) shift; command=("$@"); break ;;
    *) echo "usage: start.sh [--vnc[=PORT]] [--offscreen] [--usb] [-- COMMAND...]" >&2; exit 2 ;;
  esac
  shift
done

# The toolkit's own VNC platform serves one program only: an updater started from it would try
# the same port. It is taken as a wish for the demo's VNC display instead.
if [ -z "$vnc_port" ] && [[ ${QT_QPA_PLATFORM:-} == vnc* ]]; then
  vnc_port=5900  # the toolkit's own default
  [[ $QT_QPA_PLATFORM =~ port=([0-9]+) ]] && vnc_port=${BASH_REMATCH[1]}
  unset QT_QPA_PLATFORM
fi

if [ -n "$platform" ]; then
  export QT_QPA_PLATFORM=$platform
elif [ -z "$vnc_port" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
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

if [ -n "$vnc_port" ] && (exec 3<>"/dev/tcp/127.0.0.1/$vnc_port") 2>/dev/null; then
  echo "start.sh: port $vnc_port is in use; choose another with --vnc=PORT" >&2
  exit 1
fi

if [ -n "${DEMO_BIN_DIR:-}" ]; then
  bin=$DEMO_BIN_DIR
else
  # A build folder left by an earlier run as root cannot be built in by another user.
  if [ -e "$root/build" ] && [ -n "$(find "$root/build" -maxdepth 2 ! -writable -print -quit 2>/dev/null)" ]; then
    echo "start.sh: $root/build belongs to $(stat -c %U "$root/build"), from an earlier run as that user;" >&2
    echo "  make it yours (sudo chown -R $(id -un): \"$root/build\") or start as $(stat -c %U "$root/build")" >&2
    exit 1
  fi
  bash "$root/scripts/install-deps.sh"
  if [ ! -e "$root/build/build.ninja" ]; then
    echo "start.sh: first start: building the programs in $root/build (about 5 minutes on two cores)"
  fi
  bash "$root/scripts/build.sh" "$root/build" "" configurator serupdate netupdate simdevice loopback_bind usbplug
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
# A new workspace starts with the simulated port chosen in the serial update dialog: the settings
# file is made with it as the last port and every other value as the configurator takes it when
# there is no file. A settings file that exists holds the user's choices and is left as it is.
settings=$demo/Veldrin.xml
if [ ! -e "$settings" ] && [ ! -L "$settings" ]; then
  port_text=$(sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' <<<"$port_link")
  cat >"$settings.seed" <<EOF
<Conf_Settings>
 <lastproj>
  <projectname/>
 </lastproj>
 <lastipadd>
  <ipaddress>192.168.2.205</ipaddress>
 </lastipadd>
 <lastlang>
  <language>English</language>
 </lastlang>
 <lastinternet>
  <enable_internet>0</enable_internet>
  <enable_update>0</enable_update>
 </lastinternet>
 <lastport>
  <port>$port_text</port>
 </lastport>
</Conf_Settings>
EOF
  mv -f "$settings.seed" "$settings"
fi
coproc SIM { exec "$bin/simdevice" --link "$port_link"; }
sim_pid=$SIM_PID
# Own copies of the device's pipes: bash drops the coprocess's own when the device ends.
exec {sim_in}>&"${SIM[1]}" {sim_out}<&"${SIM[0]}"
eval "exec ${SIM[1]}>&- ${SIM[0]}<&-"
app=""
display_pids=()
stop() {
  # After Ctrl-C the device may have gone before it is told to quit: a write to its closed input
  # must fail quietly, not end the script with SIGPIPE's status.
  trap '' PIPE
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
    kill -TERM "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  echo quit >&"$sim_in" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  if [ -n "${own_runtime_dir:-}" ]; then
    rm -rf "$own_runtime_dir"
  fi
  # The VNC server first, then the window manager, then the display they stand on.
  local pid
  for pid in "${display_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

read -r -t 10 device <&"$sim_out" || { echo "start.sh: the simulated device did not start" >&2; exit 1; }
echo "Simulated device on $device, listed in the serial update dialog as $port_link"
export EXTRA_SERIAL_PORTS=$port_link${EXTRA_SERIAL_PORTS:+:$EXTRA_SERIAL_PORTS}
export DEMO_FOLDER=$demo
if [ -n "$vnc_port" ]; then
  # A virtual display of its own (the first free number, told by the server itself), a window
  # manager for the close boxes, and a VNC server on the loopback address only that shows it all.
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$display_file" {sim_in}>&- {sim_out}<&- >/dev/null 2>&1 &
  display_pids=($!)
  for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    kill -0 "${display_pids[0]}" 2>/dev/null || break
    sleep 0.1
  done
  display_number=$(tr -dc 0-9 <"$display_file")
  rm -f "$display_file"
  [ -n "$display_number" ] || { echo "start.sh: the virtual display did not start" >&2; exit 1; }
  export DISPLAY=:$display_number
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  openbox {sim_in}>&- {sim_out}<&- >/dev/null 2>&1 &
  display_pids=($! "${display_pids[@]}")
  # x11vnc keeps its port on the loopback address itself; our preloaded bind() catches any other
  # listener it might open. It asks no password.
  vnc_log=$(mktemp)
  LD_PRELOAD=$bin/loopback_bind.so x11vnc -display "$DISPLAY" -rfbport "$vnc_port" -localhost -nopw -forever \
    -shared -quiet {sim_in}>&- {sim_out}<&- >"$vnc_log" 2>&1 &
  display_pids=($! "${display_pids[@]}")
  for _ in $(seq 1 100); do
    grep -q "^PORT=" "$vnc_log" && break
    kill -0 "${display_pids[0]}" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q "^PORT=$vnc_port\$" "$vnc_log"; then
    echo "start.sh: the VNC server did not start on port $vnc_port:" >&2
    sed 's/^/  /' "$vnc_log" >&2
    rm -f "$vnc_log"
    exit 1
  fi
  rm -f "$vnc_log"
  echo "The windows are served over VNC: point a VNC viewer at 127.0.0.1:$vnc_port (on this machine)."
  echo "It listens on this machine's loopback address only and asks no password; from another"
  echo "machine, reach it through an SSH tunnel (ssh -L $vnc_port:127.0.0.1:$vnc_port this-host)."
  echo "The updaters the configurator starts show in the same viewer; close them with their close box."
fi

# The toolkit warns at every start without a runtime folder, as in a bare root shell.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  own_runtime_dir=$(mktemp -d)
  export XDG_RUNTIME_DIR=$own_runtime_dir
fi

[ ${#command[@]} -gt 0 ] || command=("$demo/configurator")
if [ -n "$usb" ]; then
  # usbplug keeps the device bed and takes "plug" and "pull" from this script's input; the
  # configurator and the updaters it starts all see the bed.
  command=(umockdev-wrapper "$bin/usbplug" --simdevice "$bin/simdevice" -- "${command[@]}")
fi
# In the background, so that the traps run at once when a signal comes; the input stays this
# script's own (a background command would otherwise read nothing).
"${command[@]}" <&0 {sim_in}>&- {sim_out}<&- &
app=$!
status=0
wait "$app" || status=$?
app=""
exit "$status"
