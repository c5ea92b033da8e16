#!/usr/bin/env bash
# Compares two builds of morvc: the same test runs over the examples and over a generated
# folder must print the same bytes (the first line, with the run's date, aside), and the
# benchmarks of both are printed side by side.
#   scripts/compare-builds.sh BASE-REV [work folder]   (builds BASE-REV into build-base/;
#                                                       the current tree is build/)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BASE_REV="${1:?usage: compare-builds.sh BASE-REV [work folder]}"
WORK="${2:-/tmp/morv-compare}"
BASE_SRC="$WORK/src"
BASE_BUILD="$ROOT/build-base"
export LC_ALL=C.UTF-8

rm -rf "$WORK"
mkdir -p "$WORK"
git worktree add --detach "$BASE_SRC" "$BASE_REV" >/dev/null 2>&1
trap 'git worktree remove --force "$BASE_SRC" >/dev/null 2>&1 || true' EXIT
cmake -S "$BASE_SRC" -B "$BASE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUICKJS_DIR="$ROOT/.deps/package/deps/quickjs_2021_03_27" >/dev/null
cmake --build "$BASE_BUILD" -j"${JOBS:-$(nproc)}" >/dev/null
cmake --build build -j"${JOBS:-$(nproc)}" >/dev/null

# A generated folder: names with digits, dots, case and a sub-folder.
GEN="$WORK/gen"
mkdir -p "$GEN/sub"
for i in $(seq 1 300); do touch "$GEN/File $i.TXT" "$GEN/sub/.dot$i" "$GEN/a.b.$i.jpg"; done
cat > "$WORK/gen.morv" <<'MORV'
{"type":"preset","batchmode":"rename","namecollision.rule":"fail","methods":[
 {"methodname":"newname","active":true,"mask":"<Name>_<Inc Nr:001>_<Ext:->","applyto":"name"},
 {"methodname":"replace","active":true,"search":"([0-9]+)","replace":"[$1]","regularexpressions":true},
 {"methodname":"newcase","active":true,"newcasetype":"title","newcaselocation":"all"}]}
MORV

status=0
run_case() {
  local name=$1
  shift
  "$BASE_BUILD/bin/morvc" "$@" 2>&1 | tail -n +2 > "$WORK/$name.base" || true
  "$ROOT/build/bin/morvc" "$@" 2>&1 | tail -n +2 > "$WORK/$name.new" || true
  if cmp -s "$WORK/$name.base" "$WORK/$name.new"; then
    echo "same output: $name ($(wc -l < "$WORK/$name.new") lines)"
  else
    echo "DIFFERENT output: $name"; diff "$WORK/$name.base" "$WORK/$name.new" | head -20; status=1
  fi
}
run_case examples -v -e examples/rename.morv -p examples/photos
run_case generated -v -e "$WORK/gen.morv" -s -p "$GEN"
run_case generated-folders -v -e "$WORK/gen.morv" -t folders -s -p "$GEN"

echo
echo "benchmarks (base | current):"
for b in tags runner_test; do
  echo "== bench_$b"
  paste <("$BASE_BUILD/bin/bench_$b" 2>&1) <("$ROOT/build/bin/bench_$b" 2>&1) | column -t -s $'\t'
done
echo "== gather"
BUILD_DIR=build-base scripts/bench-gather.sh "$WORK/gather" 2>&1 | tail -3
BUILD_DIR=build scripts/bench-gather.sh "$WORK/gather" 2>&1 | tail -3
echo "== console"
BUILD_DIR=build-base RUNS=3 scripts/bench-console.sh "$WORK/console" 2>&1 | tail -6
BUILD_DIR=build RUNS=3 scripts/bench-console.sh "$WORK/console" 2>&1 | tail -6
echo "== jpeg"
BUILD_DIR=build-base COUNT=3000 scripts/bench-jpeg.sh "$WORK/jpeg" 2>&1 | tail -4
BUILD_DIR=build COUNT=3000 scripts/bench-jpeg.sh "$WORK/jpeg" 2>&1 | tail -4
exit $status
