#!/usr/bin/env bash
# The manual pages against the programs they describe: each renders without a warning
# (groff -ww, man -l), names the version the programs print, and names every option
# the service's and the simulator's --help list, so that a new option cannot go
# undocumented.
#
#   tst_manpages.sh MAN_DIR MODULE SERVICE SIMULATOR
set -euo pipefail

fail() {
  echo "tst_manpages: $*" >&2
  exit 1
}

[ $# -eq 4 ] || fail "usage: tst_manpages.sh MAN_DIR MODULE SERVICE SIMULATOR"
man_dir=$1 module=$2 service=$3 sim=$4
err=$(mktemp)
trap 'rm -f "$err"' EXIT

for page in "$man_dir"/*.[18]; do
  groff -ww -man -z "$page" 2> "$err" || fail "groff failed on $page"
  [ ! -s "$err" ] || { cat "$err" >&2; fail "groff -ww warns on $page"; }
  MANWIDTH=80 man --warnings=w -l "$page" > /dev/null 2> "$err" || fail "man -l failed on $page"
  [ ! -s "$err" ] || { cat "$err" >&2; fail "man -l warns on $page"; }
done

version=$("$module" --version | sed -n 's/^rwn3460 //p')
[ -n "$version" ] || fail "rwn3460 --version prints no version"
[ "$("$service" --version)" = "rwn3460-tftpd $version" ] || fail "rwn3460-tftpd --version: $("$service" --version)"
for page in "$man_dir"/*.[18]; do
  grep -q "^\.TH .*\"rwn3460 $version\"" "$page" || fail "$page does not name version $version"
done

# Each long option of a program's --help, written in the page as roff writes it.
check_options() {
  local program=$1 page=$2 option missing=()
  for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "${option//-/\\-}" "$page" || missing+=("$option")
  done
  [ ${#missing[@]} -eq 0 ] || fail "$page does not describe ${missing[*]}"
}
check_options "$service" "$man_dir/rwn3460-tftpd.8"
check_options "$sim" "$man_dir/rwn3460-sim.1"
grep -qF -- '\-\-version' "$man_dir/rwn3460.1" || fail "rwn3460.1 does not describe --version"
echo "tst_manpages: passed"
