#!/usr/bin/env bash
# tst_capability.sh SOURCE_DIR BUILD_DIR
# After the demo's set-up and after the install rule, the TFTP service holds
# cap_net_bind_service and the module holds no capability, also where an earlier set-up
# had given the module one. Works on copies; needs root (setcap), else it is skipped.
set -euo pipefail
src=$1
build=$2
[ "$(id -u)" -eq 0 ] && command -v setcap >/dev/null && command -v getcap >/dev/null || {
  echo "SKIP: needs root and libcap2-bin"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# getcap prints "FILE cap_net_bind_service=ep" (libcap 2.66) or "FILE = cap_..." (older).
caps() { getcap "$1" | sed -e "s|^$1 *=\? *||"; }
check() { # dir-of-module dir-of-service what
  [ -z "$(caps "$1/rwn3460")" ] || fail "$3: the module holds $(caps "$1/rwn3460")"
  [ "$(caps "$2/rwn3460-tftpd")" = "cap_net_bind_service=ep" ] ||
    fail "$3: the service holds '$(caps "$2/rwn3460-tftpd")'"
  echo "ok: $3"
}

# The demo's set-up, on a copy of the build's two programs; the module starts with the
# capability an older demo gave it.
mkdir -p "$work/demo/src/app" "$work/demo/src/transfer"
cp "$build/src/app/rwn3460" "$work/demo/src/app/"
cp "$build/src/transfer/rwn3460-tftpd" "$work/demo/src/transfer/"
setcap cap_net_bind_service=+ep "$work/demo/src/app/rwn3460"
"$src/scripts/tftp-capability" "$work/demo"
check "$work/demo/src/app" "$work/demo/src/transfer" "demo set-up"
grep -q 'scripts/tftp-capability" "$build"' "$src/scripts/demo" || fail "the demo does not run tftp-capability"

# The install rule, twice: the second install leaves the module's file as it is, with the
# capability given to it in between.
DESTDIR="$work/dest" cmake --install "$build" --prefix /opt/rwn3460 >/dev/null
check "$work/dest/opt/rwn3460/bin" "$work/dest/opt/rwn3460/libexec/rwn3460" "install"
setcap cap_net_bind_service=+ep "$work/dest/opt/rwn3460/bin/rwn3460"
DESTDIR="$work/dest" cmake --install "$build" --prefix /opt/rwn3460 >/dev/null
check "$work/dest/opt/rwn3460/bin" "$work/dest/opt/rwn3460/libexec/rwn3460" "install over an older one"
