#!/usr/bin/env python3
"""bench/alternate.py RUNS CMD_A CMD_B: runs the two shell commands in turn,
A then B, RUNS times (after two warm-up rounds), and prints a JSON object
with the median time of each and the median of the per-round ratios B/A.
Measured side by side, the two see the same machine at the same moment."""
import json, statistics, subprocess, sys, time

def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, shell=True, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start

runs, a, b = int(sys.argv[1]), sys.argv[2], sys.argv[3]
for _ in range(2):
    timed(a), timed(b)
ta, tb = [], []
for _ in range(runs):
    ta.append(timed(a))
    tb.append(timed(b))
print(json.dumps({"a": statistics.median(ta), "b": statistics.median(tb),
                  "ratio": statistics.median(y / x for x, y in zip(ta, tb))}))
