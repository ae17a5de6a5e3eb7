#!/usr/bin/env bash
# The Debian packages as an administrator gets them: built by scripts/package, checked by
# lintian, installed on this machine, used by a user who is not root, and removed:
#   - lintian reports no error and no warning;
#   - the manual pages in the packages render without a warning, and man finds them;
#   - the TFTP service holds cap_net_bind_service, and no other file of the packages
#     holds a capability or a set-id bit;
#   - the installed module, managing the installed simulator, lights its lamps and
#     shows its poll report in the format of the installed catalog (marked for the test);
#   - a configuration backup goes through UDP port 69 by way of the installed service,
#     and the file the device sent arrives whole;
#   - removing the packages leaves none of their files behind.
# It needs root, or sudo without a password, and a machine where the packages are not
# installed already (a machine's own installation is left alone); otherwise it is
# skipped (exit status 77).
#
#   tst_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

fail() {
  echo "tst_package: $*" >&2
  exit 1
}
skip() {
  echo "tst_package: skipped: $*"
  exit 77
}

service=/usr/libexec/rwn3460/rwn3460-tftpd
marker="Packaged Get:"

# ---- as the unprivileged user, on a private desktop --------------------------------
if [ "${TST_PACKAGE_INSIDE:-}" = 1 ]; then
  work=$TST_PACKAGE_WORK client=$TST_PACKAGE_CLIENT
  pids=()
  stop_all() {
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
      kill "${pids[i]}" 2>/dev/null || true
      wait "${pids[i]}" 2>/dev/null || true
    done
    # The service ends by itself a few seconds after its last module; one that does
    # not is stopped here, and the test fails.
    for _ in $(seq 1 150); do
      pid=$(pgrep -u "$(id -u)" -f "^$service" || true)
      [ -z "$pid" ] && return 0
      sleep 0.1
    done
    kill $pid 2>/dev/null || true
    echo "tst_package: the TFTP service did not end after the module" >&2
    return 1
  }
  trap stop_all EXIT

  timeout 15 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
    >/dev/null || fail "could not switch the AT-SPI bus on"

  # The installed factory data, with the device's LAN on loopback, where the PC's
  # address is then 127.0.0.1; its TFTP client goes to port 69, as a real device's does.
  sed -e 's/^\(1\.3\.6\.1\.4\.1\.32473\.2\.5\.9\.2\.1\.1\.1\.1\.2\.1\)|64|.*/\1|64|127.0.0.1/' \
      -e 's/^\(1\.3\.6\.1\.4\.1\.32473\.2\.5\.9\.2\.1\.1\.1\.1\.3\.1\)|64|.*/\1|64|255.0.0.0/' \
      /usr/share/rwn3460/rwn3460.snmprec > "$work/device.snmprec"
  rwn3460-sim --listen 127.0.0.1:0 --data "$work/device.snmprec" --journal "$work/journal.txt" \
    > "$work/sim.out" 2>&1 &
  pids+=($!)
  port=""
  for _ in $(seq 1 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/sim.out" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$work/sim.out" >&2; fail "the installed simulator did not start"; }

  mkdir -p "$work/profiles" "$work/backups"
  printf '[SOFTWARE]\nKestrix\\Tarsel5.1\\MibFile\\Path=%s/profiles/\n' "$work" > "$work/registry.ini"
  cat > "$work/profiles/127.0.0.1.cfg" <<PROFILE
[Program Information]
AgentPort=$port
Version=1
ContextName=
ContextEngineID=
SecurityModel=1
SecurityLevel=0
SecurityName=
AuthProtocol=0
PrivProtocol=0
AuthPassword=
PrivPassword=
PROFILE

  # Started as the host manager starts it, from its path; nothing chooses the TFTP port.
  (cd "$work" && unset RWN3460_TFTP_PORT && exec env RWN3460_REGISTRY="$work/registry.ini" \
      QT_QPA_PLATFORM=xcb /usr/bin/rwn3460 /I127.0.0.1 /Rrdcomm /Wwrcommu) > "$work/module.out" 2>&1 &
  pids+=($!)
  caption="RWN-3460 : 127.0.0.1"
  timeout 90 /usr/bin/python3 "$client" lamps "$caption" "$marker" \
    || { tail -n 20 "$work/module.out" >&2; fail "the installed module's lamps"; }
  echo "tst_package: lamps lit, catalogs read from /usr/share/rwn3460"

  if [ "${TST_PACKAGE_BACKUP:-}" = 1 ]; then
    backup="$work/backups/device.kcf"
    timeout 120 /usr/bin/python3 "$client" backup "$caption" "$backup" \
      || { tail -n 20 "$work/module.out" "$work/sim.out" >&2; fail "the configuration backup"; }
    # Whose the port is, root looks at while the service still runs: a program that
    # gained a capability hides its files in /proc from its own user.
    touch "$work/backup-arrived"
    for _ in $(seq 1 100); do
      [ -e "$work/holder-checked" ] && break
      sleep 0.1
    done
    [ -e "$work/holder-checked" ] || fail "nobody looked at who holds UDP port 69"
    [ ! -s "$work/holder-checked" ] || fail "$(cat "$work/holder-checked")"
    # The device's own count of what it sent, and what arrived.
    sent=$(sed -n 's/^tftp put device\.kcf \([0-9]*\) bytes$/\1/p' "$work/sim.out" | tail -n 1)
    [ -n "$sent" ] || { cat "$work/sim.out" >&2; fail "the device reports no backup sent"; }
    [ -f "$backup" ] || fail "the backup did not arrive at $backup"
    [ "$(stat -c %s "$backup")" = "$sent" ] \
      || fail "the backup holds $(stat -c %s "$backup") bytes, the device sent $sent"
    grep -q '^1\.3\.6\.1\.2\.1\.1\.5\.0|' "$backup" || fail "the backup holds no system name"
    echo "tst_package: backup of $sent bytes through UDP port 69 by the installed service"
  fi
  exit 0
fi

# ---- as root -------------------------------------------------------------------------
[ $# -eq 2 ] || fail "usage: tst_package.sh SOURCE_DIR BUILD_DIR"
top=$1 build=$2
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  skip "installing a package needs root or sudo without a password"
fi
for p in rwn3460 rwn3460-sim; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    skip "$p is installed on this machine, and the test leaves it alone"
  fi
done
if ss -Huln 'sport = :69' | grep -q .; then
  fail "UDP port 69 is taken on this machine: $(ss -Hulpn 'sport = :69')"
fi

work=$(mktemp -d)
chmod 755 "$work"
installed=0
xvfb_pid=""
cleanup() {
  local status=$?
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ "$installed" = 1 ]; then
    "${as_root[@]}" dpkg --purge rwn3460 rwn3460-sim >/dev/null 2>&1 || status=1
  fi
  "${as_root[@]}" rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# Built the way the README says.
"$top/scripts/package" "$build" > "$work/package.out" 2>&1 \
  || { cat "$work/package.out" >&2; fail "scripts/package failed"; }
debs=("$build"/packages/rwn3460_*.deb "$build"/packages/rwn3460-sim_*.deb)
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || fail "scripts/package left no $deb"
done

lintian --fail-on error,warning "${debs[@]}" || fail "lintian reports errors or warnings"

# The pages as the packages carry them: compressed, rendering without a warning.
mkdir "$work/unpacked"
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$work/unpacked"
done
pages=("$work"/unpacked/usr/share/man/man*/*)
[ ${#pages[@]} -eq 3 ] || fail "expected three manual pages, found: ${pages[*]}"
for page in "${pages[@]}"; do
  case "$page" in *.gz) ;; *) fail "$page is not compressed" ;; esac
  zcat "$page" | groff -ww -man -z 2> "$work/groff.err" || fail "groff failed on $page"
  [ ! -s "$work/groff.err" ] || { cat "$work/groff.err" >&2; fail "groff -ww warns on $page"; }
  MANWIDTH=80 man --warnings=w -l "$page" > /dev/null 2> "$work/man.err" || fail "man -l failed on $page"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man -l warns on $page"; }
done

installed=1
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" dpkg -i "${debs[@]}" > "$work/dpkg.out" 2>&1 \
  || { cat "$work/dpkg.out" >&2; fail "dpkg -i failed"; }
files=$(dpkg-query -L rwn3460 rwn3460-sim)

# The privilege: the service's, and nothing else's.
if ! getcap "$service" | grep -q 'cap_net_bind_service=ep'; then
  cat "$work/dpkg.out" >&2
  if grep -q "could not give cap_net_bind_service" "$work/dpkg.out"; then
    fail "the package could not give the service its capability here (it said so)"
  fi
  fail "the service has no capability, and the package did not say why"
fi
while read -r file; do
  [ -f "$file" ] || continue
  [ "$file" = "$service" ] && continue
  [ -z "$(getcap "$file")" ] || fail "$file carries a capability: $(getcap "$file")"
  [ -z "$(find "$file" -perm /6000)" ] || fail "$file is set-user-ID or set-group-ID"
done <<< "$files"
[ -z "$(getcap /usr/bin/rwn3460)" ] || fail "the module carries a capability"
echo "tst_package: only $service holds a capability: $(getcap "$service")"

version=$(dpkg-query -W -f='${Version}' rwn3460)
[ "$(/usr/bin/rwn3460 --version)" = "rwn3460 $version" ] || fail "rwn3460 --version: $(/usr/bin/rwn3460 --version)"
[ "$("$service" --version)" = "rwn3460-tftpd $version" ] || fail "rwn3460-tftpd --version: $("$service" --version)"
/usr/bin/rwn3460-sim --help | grep -q '(default /usr/share/rwn3460/rwn3460.snmprec)' \
  || fail "the installed simulator does not take the installed factory data"
if ! grep -rqs '/usr/share/man' /etc/dpkg/dpkg.cfg.d/; then
  for name in rwn3460 rwn3460-sim rwn3460-tftpd; do
    man -w "$name" > /dev/null || fail "man does not find $name"
  done
fi

# The installed module's request log format, marked: its status line shows whether it
# read the installation's catalogs.
printf '%s [ERROR] at [TIME].\nPackaged Set: [ERROR] at [TIME].\n' "$marker" \
  | "${as_root[@]}" tee /usr/share/rwn3460/errMSg/snmp.msg > /dev/null

# The backup needs the service mode, where the module asks the service for port 69.
backup=1
if ! "$service" --help | grep -q -- '--service'; then
  backup=0
fi

# A user who is not root: root's stand-in is nobody; a developer with sudo is himself.
mkdir -p "$work/user/home" "$work/user/run"
chmod 700 "$work/user/run"
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$work/user"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  as_user=()
fi
for tool in Xvfb dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/setup installs it)"
done
exec 3< <(exec "${as_user[@]}" Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 1024x768x24 \
  2> "$work/xvfb.log")
xvfb_pid=$!
read -r -t 15 display <&3 || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/user/home" XDG_RUNTIME_DIR="$work/user/run" \
  DISPLAY=":$display" GSETTINGS_BACKEND=memory LC_ALL=C.UTF-8 MIBS= \
  TST_PACKAGE_INSIDE=1 TST_PACKAGE_WORK="$work/user" TST_PACKAGE_BACKUP="$backup" \
  TST_PACKAGE_CLIENT="$(dirname "$(readlink -f "$0")")/package_client.py" \
  timeout 300 dbus-run-session -- bash "$(readlink -f "$0")" &
user_pid=$!
# Once the backup has arrived: UDP port 69 is held by the installed service, run by the
# user (an empty answer is a good one).
user_uid=$(stat -c %u "$work/user")
while kill -0 "$user_pid" 2>/dev/null; do
  if [ -e "$work/user/backup-arrived" ] && [ ! -e "$work/user/holder-checked" ]; then
    holder=$("${as_root[@]}" ss -Hulpn 'sport = :69' | sed -n 's/.*pid=\([0-9]*\).*/\1/p' | head -n 1)
    exe=$([ -n "$holder" ] && "${as_root[@]}" readlink "/proc/$holder/exe" || true)
    owner=$([ -n "$holder" ] && stat -c %u "/proc/$holder" || true)
    if [ -z "$holder" ]; then
      echo "nothing holds UDP port 69 after the backup" > "$work/holder"
    elif [ "$exe" != "$service" ] || [ "$owner" != "$user_uid" ]; then
      echo "UDP port 69 is held by $exe of user $owner, not by $service of user $user_uid" > "$work/holder"
    else
      : > "$work/holder"
    fi
    "${as_root[@]}" cp "$work/holder" "$work/user/holder-checked"
  fi
  sleep 0.1
done
status=0
wait "$user_pid" || status=$?
[ "$status" -eq 0 ] || fail "the installed programs failed as a user (exit status $status)"

# Removal leaves nothing of the packages behind.
"${as_root[@]}" dpkg --purge rwn3460 rwn3460-sim > "$work/purge.out" 2>&1 \
  || { cat "$work/purge.out" >&2; fail "dpkg --purge failed"; }
installed=0
for p in rwn3460 rwn3460-sim; do
  ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q installed || fail "$p is still installed"
done
while read -r file; do
  if [ -f "$file" ]; then
    fail "$file is left after removal"
  fi
done <<< "$files"
for dir in /usr/share/rwn3460 /usr/libexec/rwn3460 /usr/share/doc/rwn3460 /usr/share/doc/rwn3460-sim; do
  [ ! -e "$dir" ] || fail "$dir is left after removal"
done
echo "tst_package: removed cleanly"

if [ "$backup" = 0 ]; then
  skip "everything else passed; the backup through UDP port 69 waits for the TFTP service mode (rwn3460-tftpd --service), which this build's service does not have"
fi
