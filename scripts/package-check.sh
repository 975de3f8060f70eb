#!/usr/bin/env bash
# package-check.sh [DEB]: checks the Debian package (made by package.sh unless given) with lintian
# (pedantic: an error or a warning fails), installs it with apt-get into a clean Debian bookworm
# chroot made here (debootstrap, minbase, from the Debian archive), starts the installed
# configurator through its launcher as root and as two normal users under the offscreen platform,
# checks the workspace that each made in their own data folder and that nothing was written under
# /usr, runs veldrin-serupdate from the path, then purges the package and checks that nothing of it
# is left. As root; takes several minutes. The chroot is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
package=veldrin-configurator
program_dir=/usr/lib/$package
data_dir=/usr/share/$package
accounts=(root tech service)

deb=${1:-$(bash "$root/scripts/package.sh" | tail -n 1)}
deb=$(realpath "$deb")

for tool in debootstrap lintian; do
  if ! command -v "$tool" >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "$tool" </dev/null
  fi
done

failures=0
check() {  # check TEXT COMMAND...: runs the command, prints the outcome
  local text=$1; shift
  if "$@"; then echo "ok      $text"; else echo "FAILED  $text"; failures=$((failures + 1)); fi
}

jail=$(mktemp -d /var/tmp/package-check.XXXXXX)
chmod 755 "$jail"  # the chroot's root folder, which every user of it must pass
cleanup() {
  mountpoint -q "$jail/proc" && umount "$jail/proc"
  rm -rf --one-file-system "$jail"
}
trap cleanup EXIT

echo "== lintian --pedantic $(basename "$deb")"
# Info tags are shown too, for the record; only errors and warnings fail.
lintian_status=0
lintian_log=$(lintian --pedantic --display-info --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
[ -z "$lintian_log" ] || sed 's/^/  /' <<<"$lintian_log"
check "lintian finds no error and no warning" test "$lintian_status" = 0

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
home_of() { if [ "$1" = root ]; then echo /root; else echo "/home/$1"; fi; }
as_account() {  # as_account ACCOUNT COMMAND...: runs the command in the chroot as that account
  local account=$1; shift
  if [ "$account" = root ]; then
    in_jail env HOME=/root "$@"
  else
    in_jail runuser -u "$account" -- env HOME="/home/$account" "$@"
  fi
}

echo "== apt-get install ./$(basename "$deb")"
cp "$deb" "$jail/tmp/"
in_jail apt-get update -qq
# Recommends left out: the package's own dependencies must be enough.
in_jail apt-get install -y -qq --no-install-recommends -o Dpkg::Use-Pty=0 "/tmp/$(basename "$deb")" </dev/null >/dev/null
for account in "${accounts[@]}"; do
  [ "$account" = root ] || in_jail useradd --create-home "$account"
done

echo "== installed files"
in_jail dpkg -L "$package" | grep -v '^/\.$' | sort >"$jail/tmp/installed.list"
while read -r f; do
  [ -d "$jail$f" ] || echo "  $f"
done <"$jail/tmp/installed.list"
check "no simulator, stand-in, screenshots or test program among them" \
  bash -c "! grep -Eq 'simdevice|netupdate|screenshots|_test|_bench|probe' '$jail/tmp/installed.list'"
for program in configurator serupdate serupdate-batch; do
  check "$program finds every library" \
    bash -c "chroot '$jail' ldd $program_dir/$program | { ! grep -q 'not found'; }"
done
check "the program folder holds only the programs" \
  test "$(LC_ALL=C ls "$jail$program_dir" | tr '\n' ' ')" = "configurator serupdate serupdate-batch "
check "veldrin-configurator on the path leads to the configurator in the program folder" \
  test "$(in_jail readlink -f /usr/bin/veldrin-configurator)" = "$program_dir/configurator"
check "veldrin-serupdate on the path leads to serupdate in the program folder" \
  test "$(in_jail readlink -f /usr/bin/veldrin-serupdate)" = "$program_dir/serupdate"
check "veldrin-serupdate-batch on the path leads to serupdate-batch in the program folder" \
  test "$(in_jail readlink -f /usr/bin/veldrin-serupdate-batch)" = "$program_dir/serupdate-batch"
for page in veldrin-configurator veldrin-serupdate veldrin-serupdate-batch; do
  man_page=$jail/usr/share/man/man1/$page.1.gz
  check "manual page $page(1) reads with man, without warnings" \
    bash -c "test -z \"\$(MANWIDTH=80 man --warnings -l '$man_page' 2>&1 >/dev/null)\" \
             && MANWIDTH=80 man -P cat -l '$man_page' | grep -q '^NAME'"
done
check "copyright and changelog in /usr/share/doc/$package" \
  test -f "$jail/usr/share/doc/$package/copyright" -a -f "$jail/usr/share/doc/$package/changelog.Debian.gz"

# Whatever the runs write must land in the accounts' homes: nothing under /usr may change.
touch "$jail/tmp/before-runs"
for account in "${accounts[@]}"; do
  echo "== veldrin-configurator as $account, offscreen, ended by SIGTERM after 5 s"
  status=0
  as_account "$account" QT_QPA_PLATFORM=offscreen timeout -s TERM 5 veldrin-configurator \
    >"$jail/tmp/run.log" 2>&1 || status=$?
  sed 's/^/  /' "$jail/tmp/run.log"
  check "the configurator ran until the signal and then saved and ended (timeout status 124)" test "$status" = 124

  home_workspace=$(home_of "$account")/.local/share/$package
  workspace=$jail$home_workspace
  check "workspace ~/.local/share/$package with MASTER, PROJECTS, LANGUAGE, DOWNLOAD" \
    bash -c "for f in MASTER PROJECTS LANGUAGE DOWNLOAD; do test -d '$workspace/'\$f || exit 1; done"
  check "settings file saved in the workspace" test -f "$workspace/Veldrin.xml"
  check "workspace belongs to $account" \
    test "$(in_jail stat -c %U "$home_workspace" "$home_workspace/LANGUAGE" "$home_workspace/Veldrin.xml" | sort -u)" = "$account"
  check "languages English, Italiano and Deutsch copied from $data_dir with their flags" \
    bash -c "for l in English Italiano Deutsch; do
               cmp -s '$jail$data_dir/LANGUAGE/'\$l.lng '$workspace/LANGUAGE/'\$l.lng \
                 && cmp -s '$jail$data_dir/LANGUAGE/'\$l.bmp '$workspace/LANGUAGE/'\$l.bmp || exit 1
             done"
  check "MASTER starts empty" bash -c "test -d '$workspace/MASTER' && test -z \"\$(ls -A '$workspace/MASTER')\""
done

echo "== veldrin-serupdate as ${accounts[1]}, scripted, with nothing to do"
status=0
as_account "${accounts[1]}" QT_QPA_PLATFORM=offscreen SERUPDATE_EXIT_WHEN_DONE=1 \
  timeout 30 veldrin-serupdate /dev/null NO NO NO NO /tmp/ /tmp/none.bin 0 >"$jail/tmp/run.log" 2>&1 || status=$?
sed 's/^/  /' "$jail/tmp/run.log"
check "veldrin-serupdate refused the parameters with exit status 2" test "$status" = 2

# The chroot's environment holds no display: the usage needs none, and a run says what to set.
echo "== veldrin-serupdate as ${accounts[1]}, without a display"
status=0
as_account "${accounts[1]}" timeout 30 veldrin-serupdate --help >"$jail/tmp/help.log" 2>&1 || status=$?
check "veldrin-serupdate --help printed its usage with exit status 0" \
  bash -c "test '$status' = 0 && grep -q '^usage: serupdate PORT' '$jail/tmp/help.log'"
status=0
as_account "${accounts[1]}" timeout 30 veldrin-serupdate /dev/null FW NO NO NO /tmp/ /tmp/none.bin 0 \
  >"$jail/tmp/no-display.log" 2>&1 || status=$?
sed 's/^/  /' "$jail/tmp/no-display.log"
check "veldrin-serupdate said in one line that it has no display, exit status 2" \
  bash -c "test '$status' = 2 && test \"\$(wc -l <'$jail/tmp/no-display.log')\" = 1 && grep -q '^serupdate: no display: ' '$jail/tmp/no-display.log'"

check "nothing under /usr written by the runs" test -z "$(find "$jail/usr" -newer "$jail/tmp/before-runs" | head -n 5)"

echo "== apt-get purge $package"
# No pseudo-terminal for dpkg: the chroot has no /dev/pts.
in_jail apt-get purge -y -qq -o Dpkg::Use-Pty=0 "$package" </dev/null >/dev/null
check "the package is gone from dpkg's records" bash -c "! chroot '$jail' dpkg-query -W '$package' 2>/dev/null"
left_over() {  # prints each installed path still there, but for folders that other packages own
  while read -r f; do
    [ -e "$jail$f" ] || [ -L "$jail$f" ] || continue
    [ -d "$jail$f" ] && in_jail dpkg -S "$f" >/dev/null 2>&1 && continue
    echo "  left: $f"
  done <"$jail/tmp/installed.list"
  find "$jail/usr" "$jail/etc" "$jail/var" -name "*$package*" | sed "s|^$jail|  left: |"
}
left_over | sort -u >"$jail/tmp/left.log"
cat "$jail/tmp/left.log"
check "nothing of the package left (no $program_dir, no $data_dir, no /usr/share/doc/$package)" \
  test ! -s "$jail/tmp/left.log"

if [ "$failures" -gt 0 ]; then
  echo "package check: $failures failed"
  exit 1
fi
echo "package check: all passed"
