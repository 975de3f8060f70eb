#!/usr/bin/env bash
# package-check.sh [DEB]: installs the Debian package (made by package.sh unless given) with
# apt-get into a clean Debian bookworm chroot made here (debootstrap, minbase, from the Debian
# archive), starts the installed configurator through its launcher as a normal user under the
# offscreen platform, and checks the workspace that it made in that user's data folder. As root;
# takes several minutes. The chroot is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
program_dir=/usr/lib/veldrin-configurator
user=tech

deb=${1:-$(bash "$root/scripts/package.sh" | tail -n 1)}
deb=$(realpath "$deb")

if ! command -v debootstrap >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends debootstrap </dev/null
fi

jail=$(mktemp -d /var/tmp/package-check.XXXXXX)
chmod 755 "$jail"  # the chroot's root folder, which every user of it must pass
cleanup() {
  mountpoint -q "$jail/proc" && umount "$jail/proc"
  rm -rf --one-file-system "$jail"
}
trap cleanup EXIT

echo "== debootstrap bookworm (minbase) into $jail"
debootstrap --variant=minbase bookworm "$jail" "$mirror" >"$jail.log" 2>&1 || { tail -n 20 "$jail.log"; exit 1; }
rm -f "$jail.log"
cat >"$jail/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES
mount -t proc proc "$jail/proc"
in_jail() { chroot "$jail" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

echo "== apt-get install ./$(basename "$deb")"
cp "$deb" "$jail/tmp/"
in_jail apt-get update -qq
# Recommends left out: the package's own dependencies must be enough.
in_jail apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" </dev/null >/dev/null
in_jail useradd --create-home "$user"

failures=0
check() {  # check TEXT COMMAND...: runs the command, prints the outcome
  local text=$1; shift
  if "$@"; then echo "ok      $text"; else echo "FAILED  $text"; failures=$((failures + 1)); fi
}

echo "== installed files"
in_jail dpkg -L veldrin-configurator | grep -v '/$' | sort | while read -r f; do
  [ -d "$jail$f" ] || echo "  $f"
done
check "no simulator, stand-in, screenshots or test program among them" \
  bash -c "! chroot '$jail' dpkg -L veldrin-configurator | grep -Eq 'simdevice|netupdate|screenshots|_test|_bench|probe'"
for program in configurator serupdate; do
  check "$program finds every library" \
    bash -c "chroot '$jail' ldd $program_dir/$program | { ! grep -q 'not found'; }"
done
check "launcher leads to the configurator in the program folder" \
  test "$(in_jail readlink -f /usr/bin/veldrin-configurator)" = "$program_dir/configurator"

echo "== veldrin-configurator as $user, offscreen, ended by SIGTERM after 5 s"
status=0
in_jail runuser -u "$user" -- env HOME="/home/$user" QT_QPA_PLATFORM=offscreen \
  timeout -s TERM 5 veldrin-configurator >"$jail/tmp/run.log" 2>&1 || status=$?
sed 's/^/  /' "$jail/tmp/run.log"
check "the configurator ran until the signal and then saved and ended (timeout status 124)" test "$status" = 124

home_workspace=/home/$user/.local/share/veldrin-configurator
workspace=$jail$home_workspace
for entry in MASTER PROJECTS LANGUAGE DOWNLOAD; do
  check "workspace folder ~/.local/share/veldrin-configurator/$entry" test -d "$workspace/$entry"
done
check "settings file saved in the workspace" test -f "$workspace/Veldrin.xml"
check "workspace belongs to $user" \
  test "$(in_jail stat -c %U "$home_workspace" "$home_workspace/LANGUAGE" "$home_workspace/Veldrin.xml" | sort -u)" = "$user"
for language in English Italiano Deutsch; do
  check "language $language copied with its flag" \
    bash -c "cmp -s '$jail$program_dir/LANGUAGE/$language.lng' '$workspace/LANGUAGE/$language.lng' && test -f '$workspace/LANGUAGE/$language.bmp'"
done
check "MASTER starts empty" bash -c "test -d '$workspace/MASTER' && test -z \"\$(ls -A '$workspace/MASTER')\""
check "serupdate lies beside the configurator" test -x "$jail$program_dir/serupdate"
check "the program folder stays as installed" \
  test "$(LC_ALL=C ls "$jail$program_dir" | tr '\n' ' ')" = "LANGUAGE configurator serupdate "

if [ "$failures" -gt 0 ]; then
  echo "package check: $failures failed"
  exit 1
fi
echo "package check: all passed"
