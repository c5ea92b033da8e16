#!/usr/bin/env bash
# Start-up cost of morvc: a test run of one New Name method (<Name>_<Inc Nr>) over an empty
# folder, where nearly all the time is the start and the end of the process. For each
# program given (default: the build's morvc) it prints the shared libraries it loads, the
# dynamic loader's relocation counts (LD_DEBUG=statistics), and the median wall time and
# CPU time (user + system, from wait4) over RUNS runs, the programs taken in turn, beside
# /bin/true as the floor of any process.
#   scripts/bench-morvc-startup.sh [morvc...]   (RUNS, default 300; BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
bench_morvc startup
bench_work
RUNS="${RUNS:-300}"
[ $# -gt 0 ] || set -- "$MORVC"

mkdir -p "$WORK/empty"
write_newname_preset "$WORK/incnr.morv" "<Name>_<Inc Nr>"

for p in "$@"; do
  libs=$(ldd "$p" | grep -c '=>' || true)
  stats=$(LD_DEBUG=statistics "$p" -v -e "$WORK/incnr.morv" -p "$WORK/empty" 2>&1 >/dev/null |
    awk '/number of relocations:/ {r=$NF} /relative relocations:/ {rr=$NF} END {printf "%s symbol, %s relative", r, rr}')
  echo "$p: $libs shared libraries, relocations at start: $stats"
done

python3 - "$RUNS" "$WORK" /bin/true "$@" <<'PY'
import os, statistics, subprocess, sys, time
runs, work, programs = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
args = ["-v", "-e", os.path.join(work, "incnr.morv"), "-p", os.path.join(work, "empty")]
wall = {p: [] for p in programs}
cpu = {p: [] for p in programs}
null = os.open(os.devnull, os.O_WRONLY)
for _ in range(runs):
    for p in programs:
        start = time.perf_counter()
        pid = os.posix_spawn(p, [p] + args, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
        _, status, usage = os.wait4(pid, 0)
        wall[p].append(time.perf_counter() - start)
        cpu[p].append(usage.ru_utime + usage.ru_stime)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{p} failed")
for p in programs:
    print(f"{p}: median wall {1000 * statistics.median(wall[p]):.2f} ms, "
          f"median CPU {1000 * statistics.median(cpu[p]):.2f} ms over {runs} runs")
PY
