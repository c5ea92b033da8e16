#!/usr/bin/env bash
# Times morvc against Debian's perl rename on generated folders of empty files:
#   1. a test run (morvc -v, rename -n) over 100,000 files with New Name <Name>_<Inc Nr>;
#   2. a real rename of 20,000 files (morvc writes its undo journal too);
#   3. the peak memory of the 100,000-item test run.
# Goals: 1. morvc at least 2x faster; 2. morvc faster; 3. under 200 MB.
#   scripts/bench-console.sh [work folder]   (BUILD_DIR selects the build, default build;
#                                             RUNS the repetitions of each timing, default 3;
#                                             EXT the extension of the files, default jpg)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
bench_morvc console
RUNS="${RUNS:-3}"
WORK="${1:-$DEFAULT_WORK}"
BIG=100000
REAL=20000
EXT="${EXT:-jpg}"

command -v rename >/dev/null || { echo "perl rename is not installed" >&2; exit 1; }

export LC_ALL=C.UTF-8
rm -rf "$WORK"
mkdir -p "$WORK"
trap 'rm -rf "$WORK"' EXIT
# Its own data folder, so the journals of the real runs stay out of the user's one.
export XDG_DATA_HOME="$WORK/xdg"

# Empty files IMG_000001.jpg ... in a folder.
make_files() { make_empty_files "$1" "$2" "$EXT"; }

cat >"$WORK/bench.morv" <<'EOF'
{
  "type": "preset",
  "batchmode": "rename",
  "pairrename": true,
  "namecollision.rule": "fail",
  "methods": [
    { "methodname": "newname", "active": true, "mask": "<Name>_<Inc Nr>", "applyto": "name" }
  ]
}
EOF

# The same new names with perl rename.
perl_expr() { perl_incnr_expr "$1"; }


echo "== setup: $BIG empty files IMG_000001.$EXT ... in $WORK/big"
make_files "$WORK/big" "$BIG"
# Warm the caches for both programs.
find "$WORK/big" -type f >/dev/null

echo "== 1. test run over $BIG files (best of $RUNS)"
m_times=()
p_times=()
for _ in $(seq "$RUNS"); do
  t0=$(now)
  "$MORVC" -v -e "$WORK/bench.morv" -p "$WORK/big" >"$WORK/morvc.out"
  t1=$(now)
  find "$WORK/big" -type f -print0 | xargs -0 rename -n "$(perl_expr $BIG)" >"$WORK/perl.out" 2>&1
  t2=$(now)
  m_times+=("$(elapsed "$t0" "$t1")")
  p_times+=("$(elapsed "$t1" "$t2")")
  echo "morvc -v: ${m_times[-1]} s, rename -n: ${p_times[-1]} s"
done
grep -q '^OK: '"$BIG"'$' "$WORK/morvc.out" || { echo "morvc did not test every item" >&2; tail -5 "$WORK/morvc.out" >&2; exit 1; }
[ "$(wc -l <"$WORK/perl.out")" -ge "$BIG" ] || { echo "rename -n printed too few lines" >&2; exit 1; }
m1=$(best "${m_times[@]}")
p1=$(best "${p_times[@]}")

echo "== 2. real rename of $REAL files (best of $RUNS, fresh folders each time)"
m_times=()
p_times=()
for i in $(seq "$RUNS"); do
  make_files "$WORK/real-m$i" "$REAL"
  make_files "$WORK/real-p$i" "$REAL"
  find "$WORK/real-m$i" "$WORK/real-p$i" -type f >/dev/null
  t0=$(now)
  "$MORVC" -e "$WORK/bench.morv" -p "$WORK/real-m$i" >"$WORK/morvc-real.out"
  t1=$(now)
  find "$WORK/real-p$i" -type f -print0 | xargs -0 rename "$(perl_expr $REAL)"
  t2=$(now)
  m_times+=("$(elapsed "$t0" "$t1")")
  p_times+=("$(elapsed "$t1" "$t2")")
  echo "morvc: ${m_times[-1]} s, rename: ${p_times[-1]} s"
  grep -q '^OK: '"$REAL"'$' "$WORK/morvc-real.out" || { echo "morvc did not rename every item" >&2; tail -5 "$WORK/morvc-real.out" >&2; exit 1; }
  [ -z "$(find "$WORK/real-p$i" -name "IMG_??????.$EXT" -print -quit)" ] || { echo "rename left files" >&2; exit 1; }
  [ -z "$(find "$WORK/real-m$i" -name "IMG_??????.$EXT" -print -quit)" ] || { echo "morvc left files" >&2; exit 1; }
  rm -rf "$WORK/real-m$i" "$WORK/real-p$i"
done
journal_count=$(find "$XDG_DATA_HOME" -name '*.json' | wc -l)
[ "$journal_count" -eq "$RUNS" ] || { echo "expected $RUNS journals, found $journal_count" >&2; exit 1; }
m2=$(best "${m_times[@]}")
p2=$(best "${p_times[@]}")

echo "== 3. peak memory of the $BIG-item test run"
if [ -x /usr/bin/time ]; then
  rss=$({ /usr/bin/time -v "$MORVC" -v -e "$WORK/bench.morv" -p "$WORK/big" >/dev/null; } 2>&1 |
        sed -n 's/.*Maximum resident set size (kbytes): //p')
else
  # getrusage of the child through a tiny wrapper.
  rss=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=False)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$MORVC" -v -e "$WORK/bench.morv" -p "$WORK/big")
fi
echo "peak RSS: $rss kB"

echo "== results"
awk -v m="$m1" -v p="$p1" 'BEGIN { printf "1. test run, %d files: morvc %.3f s, rename -n %.3f s, speed-up %.2fx (goal: at least 2x) %s\n", '"$BIG"', m, p, p / m, (p >= 2 * m ? "PASS" : "MISS") }'
awk -v m="$m2" -v p="$p2" 'BEGIN { printf "2. real rename, %d files: morvc %.3f s (journal included), rename %.3f s, speed-up %.2fx (goal: faster) %s\n", '"$REAL"', m, p, p / m, (m < p ? "PASS" : "MISS") }'
awk -v r="$rss" 'BEGIN { printf "3. peak memory of the test run: %.1f MB (goal: under 200 MB) %s\n", r / 1024, (r < 200 * 1024 ? "PASS" : "MISS") }'
