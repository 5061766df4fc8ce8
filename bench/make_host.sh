#!/usr/bin/env bash
# bench/make_host.sh MKHOST DIR USERS: a large host for the benchmarks,
# written with mkhost: USERS users, ten callers (three of them unknown to the
# user file, the others near its end), 3,650 days of history.
set -euo pipefail
mkhost=$1 dir=$2 users=$3
"$(dirname "$0")/describe_host.sh" "$users" | "$mkhost" - "$dir"
mkdir -p "$dir/out" "$dir/tpl"
# A bulletin that uses every code, ten of them E codes.
{
  printf '\033[2J\033[1;37;44m Top ten \033[0m\r\n'
  for r in 1 2 3 4 5 6 7 8 9 0; do
    printf ' %%N%s\033[20C%%U%s\033[3C%%H%s\033[20C%%D%s\033[3C%%A%s\033[20C%%P%s\r\n' $r $r $r $r $r $r
  done
  for r in 1 2 3 4 5 6 7 8 9 0; do
    printf ' %%L%s\033[20C%%C%s\033[10C%%B%s\033[3C%%T%s\033[5C%%E%s\r\n' $r $r $r $r $r
  done
  for c in P E N C F A U D; do printf ' %%T%s %%C%s' $c $c; done
  printf '\r\n\032'
} > "$dir/tpl/bulletin.ans"
printf '\033[2J Users\r\n' > "$dir/tpl/hdr.ans"
printf '\033[36m\372 \033[37m\361\033[20C\374\033[10C\373\033[20C\375\033[0m' > "$dir/tpl/body.ans"
printf '\r\n End\r\n' > "$dir/tpl/ftr.ans"
