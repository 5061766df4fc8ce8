#!/usr/bin/env bash
# bench/host_tools.sh [USERS...]: the host tools on large hosts (default
# 20,000, 200,000 and 2,000,000 users), beside cat of the same files:
# bulletin-mkhost writing the host from its description, and
# bulletin-dumphost printing it back; wall time and peak memory
# (/usr/bin/time) of one run each. Writes bench/HOST_TOOLS.md.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ensure-packages
ensure_packages cmake ninja-build g++ time
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWITH_TESTS=OFF -DWITH_BENCH_TOOLS=ON -DWARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-bench >/dev/null
b=$PWD/build-bench
work=$b/host-tools
mkdir -p "$work"
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20000 200000 2000000)
# "seconds peak-KiB" of one run of a command, its output thrown away.
measure() {
  local out
  out=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null) || { echo "host_tools: $* failed: $out" >&2; exit 1; }
  echo "$out" | tail -n 1
}
{
  echo "# The host tools on large hosts"
  echo
  echo "$(date -u +%Y-%m-%d), $(nproc) processors; one run each, wall time in seconds and peak memory (RSS)."
  echo
  echo "| users | description | Users.dat | cat description | mkhost | cat Users.dat | dumphost |"
  echo "|---|---|---|---|---|---|---|"
  for n in "${sizes[@]}"; do
    desc=$work/host-$n.txt
    dir=$work/host-$n
    bench/describe_host.sh "$n" > "$desc"
    rm -rf "$dir"
    read -r cat1_s cat1_k < <(measure cat "$desc")
    read -r mk_s mk_k < <(measure "$b/mkhost" "$desc" "$dir")
    read -r cat2_s cat2_k < <(measure cat "$dir/data/Users.dat")
    read -r dump_s dump_k < <(measure "$b/dumphost" "$dir")
    mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
    size() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.0f MB", b / 1e6 }'; }
    echo "| $n | $(size "$desc") | $(size "$dir/data/Users.dat") | ${cat1_s} s, $(mib "$cat1_k") | ${mk_s} s, $(mib "$mk_k") | ${cat2_s} s, $(mib "$cat2_k") | ${dump_s} s, $(mib "$dump_k") |"
    rm -rf "$dir" "$desc"
  done
} > bench/HOST_TOOLS.md
cat bench/HOST_TOOLS.md
