#!/usr/bin/env bash
# start_script_test.sh CASE START_SCRIPT BIN_DIR: runs the start script on the programs already
# built in BIN_DIR (so it installs and builds nothing), with a demo folder of the test's own.
#   no_display        no desktop session: the plain message and its two ways on, no abort
#   vnc               --vnc=PORT: a VNC viewer on the printed port (loopback only) sees the
#                     configurator and the updaters it starts, which close with their close box
#   layout_and_reuse  the demo folder's contents; a second run keeps the user's files
#   demo_workflow     demo_workflow_test run by the script in place of the configurator
#   usb_adapter       --usb: "plug" typed while the test waits in the serial update dialog plugs
#                     in an adapter, which the test updates through and finds in the history
set -uo pipefail
case_name=$1 start=$2 bin=$3
work=$(mktemp -d /tmp/start-script-test-XXXXXX)
script_pid=""
finish() {
  [ -n "$script_pid" ] && kill -TERM "$script_pid" 2>/dev/null && wait "$script_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
export DEMO_BIN_DIR=$bin DEMO_FOLDER=$work/demo

fail() { echo "FAILED: $*" >&2; [ -f "$work/out" ] && sed 's/^/  | /' "$work/out" >&2; exit 1; }
contains() { grep -qF -- "$2" "$1" || fail "\"$2\" missing"; }

# The process ids of the programs named $1 that this test started, and only those: they carry the
# test's own demo folder in their environment (other tests on the machine may run the same programs).
own_processes() {
  local proc name
  for proc in /proc/[0-9]*; do
    { read -r name <"$proc/comm"; } 2>/dev/null && [ "$name" = "$1" ] || continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qxF "DEMO_FOLDER=$DEMO_FOLDER" && echo "${proc#/proc/}"
  done
}

# The device and the port link are gone, as after a closed configurator.
device_stopped() {
  [ ! -e "$DEMO_FOLDER/ttySIM0" ] && [ ! -L "$DEMO_FOLDER/ttySIM0" ] || fail "the port link is left behind"
  ! pgrep -f "^$bin/simdevice --link $DEMO_FOLDER/" >/dev/null || fail "the simulated device still runs"
}

case $case_name in
no_display)
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$start" >"$work/out" 2>&1
  status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, not 1"
  contains "$work/out" "The configurator needs a desktop session"
  contains "$work/out" "bash scripts/start.sh --vnc[=PORT]"
  contains "$work/out" "bash scripts/start.sh --offscreen"
  ! grep -q "Reinstalling\|qt.qpa" "$work/out" || fail "the toolkit's abort came through"
  [ ! -e "$DEMO_FOLDER" ] || fail "the demo folder was laid out without a display"
  ;;

vnc)
  port=$((20000 + RANDOM % 20000))
  while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
  # In place of the configurator: an updater started as the configurator starts it (its
  # environment as it stands), whose window must show on the display the viewer sees and close
  # with its close box; meanwhile the configurator's own VNC settings must not reach it.
  cat >"$work/session.sh" <<'EOF'
set -u
echo "display=$DISPLAY platform=${QT_QPA_PLATFORM:-}"
"$DEMO_FOLDER/serupdate" >"$DEMO_FOLDER/../updater.out" 2>&1 &
updater=$!
for _ in $(seq 1 300); do
  wmctrl -l 2>/dev/null | grep -q "Serial Update$" && break
  sleep 0.1
done
wmctrl -l | sed 's/^/window: /'
wmctrl -c "Serial Update" || echo "no window to close"
for _ in $(seq 1 100); do
  kill -0 "$updater" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$updater" 2>/dev/null; then echo "updater still runs"; kill -KILL "$updater"; else echo "updater closed"; fi
exec "$DEMO_FOLDER/configurator"
EOF
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$start" --vnc="$port" -- bash "$work/session.sh" >"$work/out" 2>&1 &
  script_pid=$!
  greeting=""
  for _ in $(seq 1 300); do
    printed=$(grep -o 'point a VNC viewer at 127\.0\.0\.1:[0-9]*' "$work/out" | grep -o '[0-9]*$')
    if [ -n "$printed" ]; then
      [ "$printed" = "$port" ] || fail "printed port $printed, asked for $port"
      greeting=$(timeout 2 bash -c "exec 3<>/dev/tcp/127.0.0.1/$printed && head -c 12 <&3" 2>/dev/null)
      [ -n "$greeting" ] && break
    fi
    kill -0 "$script_pid" 2>/dev/null || fail "the script ended early"
    sleep 0.1
  done
  [[ $greeting == "RFB 003.00"[0-9]* ]] || fail "no RFB greeting on the printed port: \"$greeting\""
  # Listening on the loopback address only: no wildcard among the sockets on that port.
  listening=$(awk -v port="$(printf ':%04X' "$port")" \
    '$4 == "0A" && substr($2, length($2) - 4) == port { print $2 }' /proc/net/tcp /proc/net/tcp6)
  [ -n "$listening" ] || fail "no listening socket found on port $port"
  ! grep -qE '^0+:' <<<"$listening" || fail "the VNC server listens on every address: $listening"
  for _ in $(seq 1 300); do
    grep -q "^updater " "$work/out" && break
    sleep 0.1
  done
  contains "$work/out" "display=:"
  ! grep -q "platform=vnc" "$work/out" || fail "the toolkit's VNC platform reached the session"
  grep -q "^window: .*QX20418 Serial Update$" "$work/out" || fail "the updater's window is not on the viewer's display"
  contains "$work/out" "updater closed"
  display=$(grep -o '^display=:[0-9]*' "$work/out" | cut -d= -f2)
  for _ in $(seq 1 300); do
    DISPLAY=$display wmctrl -l 2>/dev/null | grep -q "Configurator QX20418" && break
    sleep 0.1
  done
  DISPLAY=$display wmctrl -l | grep -q "Configurator QX20418" || fail "the configurator's window is not on the viewer's display"
  for program in Xvfb openbox x11vnc; do
    [ -n "$(own_processes "$program")" ] || fail "$program is not among the script's programs"
  done
  kill -TERM "$script_pid"
  wait "$script_pid"
  script_pid=""
  device_stopped
  for program in Xvfb openbox x11vnc; do
    [ -z "$(own_processes "$program")" ] || fail "$program still runs"
  done
  ;;

layout_and_reuse)
  bash "$start" --offscreen -- true >"$work/out" 2>&1 || fail "first run"
  for program in configurator serupdate netupdate; do
    [ -x "$DEMO_FOLDER/$program" ] || fail "$program missing"
  done
  compgen -G "$bin/LANGUAGE/*.lng" >/dev/null || fail "the build shipped no language files"
  for lng in "$bin"/LANGUAGE/*; do
    cmp -s "$lng" "$DEMO_FOLDER/LANGUAGE/${lng##*/}" || fail "language file ${lng##*/} missing"
  done
  for firmware in fw_rpm.sim fw_rpmxl.sim fw_rpmxl_b.sim fw_rpeth.sim; do
    file=$DEMO_FOLDER/MASTER/$firmware
    [ "$(head -n 1 "$file")" = "DEMO FIRMWARE - NOT FOR A REAL DEVICE" ] || fail "$firmware is not marked as demo data"
    size=$(stat -c %s "$file")
    [ "$size" -ge 65536 ] || fail "$firmware has only $size bytes"
    [ "$firmware" = fw_rpeth.sim ] || [ "$size" -le 131072 ] || fail "$firmware does not fit the firmware area"
  done
  device_stopped
  # A new workspace has the demo's port as its last port (the demo workflow test reads it all).
  grep -qF "<port>$DEMO_FOLDER/ttySIM0</port>" "$DEMO_FOLDER/Veldrin.xml" || fail "the new settings file does not name the demo's port"

  # The user's configuration, settings and a firmware file of their own outlive a second run.
  mkdir -p "$DEMO_FOLDER/PROJECTS/Plant1"
  echo '<ParGen><MBus_Baudrate>5</MBus_Baudrate></ParGen>' >"$DEMO_FOLDER/PROJECTS/Plant1/ParGen.xml"
  echo '<Veldrin><Last_Project>Plant1</Last_Project></Veldrin>' >"$DEMO_FOLDER/Veldrin.xml"
  echo 'own firmware' >"$DEMO_FOLDER/MASTER/fw_rpm.sim"
  before=$(cd "$DEMO_FOLDER" && sha256sum PROJECTS/Plant1/ParGen.xml Veldrin.xml MASTER/*)
  bash "$start" --offscreen -- true >"$work/out" 2>&1 || fail "second run"
  after=$(cd "$DEMO_FOLDER" && sha256sum PROJECTS/Plant1/ParGen.xml Veldrin.xml MASTER/*)
  [ "$before" = "$after" ] || fail "the second run changed the user's files"
  device_stopped
  ;;

demo_workflow)
  bash "$start" --offscreen -- "$bin/demo_workflow_test" --gtest_filter='DemoFolder.*' >"$work/out" 2>&1 ||
    fail "the demo workflow"
  contains "$work/out" "listed in the serial update dialog as $DEMO_FOLDER/ttySIM0"
  [ -f "$DEMO_FOLDER/PROJECTS/Demo1/ParGen.xml" ] || fail "the configuration is not in the demo folder"
  device_stopped
  ;;

usb_adapter)
  # The script's input is a pipe that this test types into, as a user types into the terminal.
  mkfifo "$work/typed"
  bash "$start" --offscreen --usb -- "$bin/demo_workflow_test" --gtest_filter='DemoUsb.*' <"$work/typed" >"$work/out" 2>&1 &
  script_pid=$!
  exec {typed}>"$work/typed"
  for _ in $(seq 1 600); do
    grep -q "^waiting for an adapter" "$work/out" && break
    kill -0 "$script_pid" 2>/dev/null || fail "the script ended before the dialog waited"
    sleep 0.1
  done
  grep -q "^waiting for an adapter" "$work/out" || fail "the dialog never waited for an adapter"
  echo plug >&"$typed"
  wait "$script_pid"
  status=$?
  script_pid=""
  exec {typed}>&-
  [ "$status" -eq 0 ] || fail "exit status $status"
  contains "$work/out" "usbplug: plugged in ttyUSB0 (FT232R USB UART, FTDI, serial DEMO0001) as /dev/ttyUSB0"
  contains "$work/out" "[  PASSED  ] 1 test"
  grep -q '^[^,]*,update,serial,/dev/ttyUSB0,DEMO0001,.*,OK,' "$DEMO_FOLDER/PROJECTS/Usb1/history.csv" ||
    fail "no record of the update through the adapter: $(cat "$DEMO_FOLDER/PROJECTS/Usb1/history.csv" 2>&1)"
  [ -z "$(own_processes simdevice)" ] || fail "the adapter's simulated device still runs"
  device_stopped
  ;;

*) fail "unknown case $case_name" ;;
esac
echo "passed: $case_name"
