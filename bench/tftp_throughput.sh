#!/usr/bin/env bash
# Download throughput of the user's TFTP service (rwn3460-tftpd --service, with a
# command-line module naming the files to it) against in.tftpd (tftpd-hpa) on loopback.
#
# Both servers serve the same 8 MiB and 32 MiB files. For each client and option set,
# the client downloads each file from each server, alternating, RUNS times; prints the
# median MB/s per server and the ratio (ours / tftpd-hpa). tftpd-hpa has no window
# (RFC 7440): with windowsize it falls back to lock-step. Then counts how often the idle
# server wakes up. Last, 16 clients at once, each from a loopback address of its own,
# fetch a 16 MiB file: the aggregate throughput beside one client's.
# Both servers and the client run on one processor (PIN, default the last one): on the
# two-processor virtual machines here a wake-up across processors costs more than the
# server does (8 MiB lock-step: about 60 MB/s on one processor, 9 MB/s across two on an
# idle machine), so where the scheduler puts client and server would decide the figures.
# PIN= (empty) lets the scheduler place them; a window of blocks gains most that way.
# Run by hand: bench/tftp_throughput.sh [RUNS]   (in.tftpd needs root to drop to user tftp)
set -euo pipefail
runs=${1:-5}
pin=${PIN-$(( $(nproc) - 1 ))}
on_cpu=()
[ -n "$pin" ] && on_cpu=(taskset -c "$pin")
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRWN3460_TESTS=OFF >/dev/null
cmake --build "$build" --target rwn3460-tftpd >/dev/null
ours_bin="$build/src/transfer/rwn3460-tftpd"
hpa_bin=$(command -v in.tftpd || echo /usr/sbin/in.tftpd)

work=$(mktemp -d /tmp/rwn3460-bench.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/served" "$work/out"
chmod 755 "$work/served"
head -c $((8 * 1024 * 1024)) /dev/urandom >"$work/served/8MiB.bin"
head -c $((32 * 1024 * 1024)) /dev/urandom >"$work/served/32MiB.bin"
head -c $((16 * 1024 * 1024)) /dev/urandom >"$work/served/16MiB.bin"
chmod 644 "$work/served/"*.bin

free_udp_port() {
  python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The service and the module that names the files to it, on the clients' processor too.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
ours_port=$(free_udp_port)
"${on_cpu[@]}" "$ours_bin" --service --port "$ours_port" --linger-ms 3600000 >/dev/null 2>"$work/ours.err" &
ours_pid=$!
pids+=("$ours_pid")
for _ in $(seq 50); do grep -qs 'UDP port' "$work/ours.err" && break; sleep 0.1; done
crowd=()
for i in $(seq 11 26); do crowd+=("127.0.0.$i"); done
devices=$(IFS=,; echo "127.0.0.1,${crowd[*]}")
"${on_cpu[@]}" "$ours_bin" --device "$devices" --read --port "$ours_port" \
  "$work/served/8MiB.bin" "$work/served/32MiB.bin" "$work/served/16MiB.bin" >/dev/null 2>"$work/module.err" &
pids+=("$!")
for _ in $(seq 50); do grep -qs 'named' "$work/module.err" && break; sleep 0.1; done
grep -q 'named' "$work/module.err" || { cat "$work/ours.err" "$work/module.err" >&2; exit 1; }

hpa_port=$(free_udp_port)
"${on_cpu[@]}" "$hpa_bin" --foreground --listen --secure --address "127.0.0.1:$hpa_port" "$work/served" &
pids+=("$!")
sleep 0.5

# Prints the MB/s of one download, after checking that the file arrived whole.
# The option set is a comma-separated list of "name value" ("none" for no options).
download() { # client options port file [source address] [tag of the local copy]
  local client=$1 set=$2 port=$3 file=$4 from=${5:-} out="$work/out/${6:-${5:-}}$4" t0 t1 args=()
  rm -f "$out"
  if [ "$client" = curl ]; then
    if [ "$set" = none ]; then args=(--tftp-no-options); else args=(--tftp-blksize "${set#blksize }"); fi
    [ -n "$from" ] && args+=(--interface "host!$from")
  elif [ "$set" != none ]; then
    IFS=, read -ra opts <<<"$set"
    for o in "${opts[@]}"; do args+=(--option "$o"); done
  fi
  t0=$(date +%s.%N)
  if [ "$client" = curl ]; then
    "${on_cpu[@]}" curl -sS "${args[@]}" --max-time 300 -o "$out" "tftp://127.0.0.1:$port/$file"
  else
    timeout 300 "${on_cpu[@]}" atftp "${args[@]}" -g -r "$file" -l "$out" 127.0.0.1 "$port" >/dev/null 2>&1
  fi
  t1=$(date +%s.%N)
  cmp -s "$out" "$work/served/$file" || { echo "bench: $file from port $port ($client, $set) differs" >&2; exit 1; }
  awk -v b="$(stat -c %s "$out")" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.2f\n", b / (t1 - t0) / 1e6 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f", m }'; }

echo "processor: ${pin:-any}; runs per server, client, option set and size: $runs (atftp $(dpkg-query -W -f='${Version}' atftp 2>/dev/null), curl $(curl --version | awk 'NR==1{print $2}'))"
printf '%-6s %-26s %-10s %14s %16s %7s\n' client options file "rwn3460 MB/s" "tftpd-hpa MB/s" ratio
for row in "atftp|none" "atftp|blksize 1428" "atftp|blksize 65464" "atftp|blksize 1428,windowsize 8" \
           "curl|none" "curl|blksize 1428" "curl|blksize 65464"; do
  client=${row%%|*}
  set=${row#*|}
  for file in 8MiB.bin 32MiB.bin; do
    : >"$work/ours.txt"
    : >"$work/hpa.txt"
    for i in $(seq "$runs"); do
      if (( i % 2 )); then
        download "$client" "$set" "$ours_port" "$file" >>"$work/ours.txt"
        download "$client" "$set" "$hpa_port" "$file" >>"$work/hpa.txt"
      else
        download "$client" "$set" "$hpa_port" "$file" >>"$work/hpa.txt"
        download "$client" "$set" "$ours_port" "$file" >>"$work/ours.txt"
      fi
    done
    ours=$(median <"$work/ours.txt")
    hpa=$(median <"$work/hpa.txt")
    printf '%-6s %-26s %-10s %14s %16s %7s\n' "$client" "$set" "$file" "$ours" "$hpa" \
      "$(awk -v a="$ours" -v b="$hpa" 'BEGIN { printf "%.2f", a / b }')"
  done
done

# Idle wake-ups: context switches of the session-free server over 3 s.
switches() { awk '/ctxt_switches/ { n += $2 } END { print n }' /proc/"$ours_pid"/status; }
sleep 0.5
before=$(switches)
sleep 3
after=$(switches)
awk -v n=$((after - before)) 'BEGIN { printf "idle server: %d wake-ups in 3 s (%.1f/s; limit 50/s)\n", n, n / 3 }'

# 16 clients at once. curl can send from an address of its own; atftp, the one client
# here with a window, cannot, so its 16 clients all send from 127.0.0.1.
crowd_row() { # client options port
  local client=$1 set=$2 port=$3 t0 t1 jobs=()
  t0=$(date +%s.%N)
  for i in "${!crowd[@]}"; do
    if [ "$client" = curl ]; then
      download curl "$set" "$port" 16MiB.bin "${crowd[$i]}" >/dev/null &
    else
      download atftp "$set" "$port" 16MiB.bin "" "client$i" >/dev/null &
    fi
    jobs+=("$!")
  done
  for job in "${jobs[@]}"; do wait "$job" || { echo "bench: a client of 16 failed" >&2; exit 1; }; done
  t1=$(date +%s.%N)
  awk -v b=$((16 * 16 * 1024 * 1024)) -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.2f", b / (t1 - t0) / 1e6 }'
}
echo
echo "16 clients at once, 16 MiB each (curl from 127.0.0.11-26; atftp from 127.0.0.1); aggregate MB/s, and one client alone"
printf '%-6s %-26s %14s %14s %16s %16s\n' client options "rwn3460 16x" "rwn3460 1x" "tftpd-hpa 16x" "tftpd-hpa 1x"
for row in "curl|none" "curl|blksize 1428" "atftp|blksize 1428,windowsize 8"; do
  client=${row%%|*}
  set=${row#*|}
  from=""
  [ "$client" = curl ] && from=${crowd[0]}
  ours16=$(crowd_row "$client" "$set" "$ours_port")
  hpa16=$(crowd_row "$client" "$set" "$hpa_port")
  ours1=$(download "$client" "$set" "$ours_port" 16MiB.bin "$from")
  hpa1=$(download "$client" "$set" "$hpa_port" 16MiB.bin "$from")
  printf '%-6s %-26s %14s %14s %16s %16s\n' "$client" "$set" "$ours16" "$ours1" "$hpa16" "$hpa1"
done
