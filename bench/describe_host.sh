#!/usr/bin/env bash
# bench/describe_host.sh USERS: prints the description of a large host for
# the benchmarks: USERS users, ten callers (three of them unknown to the
# user file, the others near its end), 3,650 days of history; the same
# bytes for the same USERS.
set -euo pipefail
users=$1
awk -v users="$users" 'BEGIN {
  srand(20261222)
  print "config systemDir=\"\" extraValue=\"bench\" outputDir=\"out\\\\\" templateDir=\"tpl\\\\\""
  print "user name=\"SYSOP\" pipeText=\"|15Op\" keyU=1 keyD=1 keyP=1"
  for (i = 1; i < users; i++) {
    printf "user name=\"USER%06d\" textA=\"alias%d\" textB=\"Town %d\" pipeText=\"|0%dAbout |1%duser %d\" markChar=%d keyU=%d keyD=%d keyP=%d\n",
      i, i % 977, i % 131, i % 10, i % 6, i, 43 + i % 3, int(rand() * 2000000) - 1000, int(rand() * 2000000) - 1000, int(rand() * 65536)
  }
  for (k = 1; k <= 10; k++) {
    if (k % 4 == 0) name = sprintf("Stranger %d", k)
    else name = sprintf("user%06d", users - k * 7)
    printf "caller callerName=\"%s\" callerTextC=\"City %d\" callerTextB=\"%02d:%02d\" callerTextT=\"%d baud\"\n", name, k, k, k * 5, 2400 * k
  }
  for (d = 0; d < 3650; d++) {
    printf "history counterA=%d counterC=%d counterN=%d counterP=%d counterE=%d counterF=%d counterU=%d counterD=%d\n",
      int(rand() * 65536), int(rand() * 500), int(rand() * 50), int(rand() * 900), int(rand() * 300), int(rand() * 40), int(rand() * 200), int(rand() * 400)
  }
}'
