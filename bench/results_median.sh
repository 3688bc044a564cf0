#!/bin/bash
# The median over several runs of every "RESULT <figure> ours=<n> peer=<n> ratio=<n>" line the
# benchmarks print: one line per figure, each of ours, peer and ratio the median of its own
# values (the ratio is the median of the runs' ratios, not the ratio of the medians), and how
# many runs had the figure.
#
# Usage: bench/results_median.sh RUN_OUTPUT...   (the output of each run, one file a run)
set -u
if [ $# -eq 0 ]; then
  echo "usage: $0 RUN_OUTPUT..." >&2
  exit 2
fi
awk '
  function median(list,    n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) {   # insertion sort: a few runs only
      t = a[i] + 0
      for (j = i - 1; j >= 1 && a[j] + 0 > t; j--) a[j + 1] = a[j]
      a[j + 1] = t
    }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  /^RESULT / {
    name = $2
    if (!(name in runs)) order[++count] = name
    runs[name]++
    for (i = 3; i <= NF; i++) {
      split($i, kv, "=")
      if (kv[2] == "-" || kv[2] == "") continue
      values[name, kv[1]] = values[name, kv[1]] " " kv[2]
    }
  }
  END {
    for (k = 1; k <= count; k++) {
      name = order[k]
      line = "RESULT " name
      n = split("ours peer ratio", keys, " ")
      for (i = 1; i <= n; i++)
        if ((name, keys[i]) in values) line = line " " keys[i] "=" median(values[name, keys[i]])
      print line " runs=" runs[name]
    }
  }' "$@"
