#!/usr/bin/env bash
# Times a new user's first run on a fresh Debian 12: in a chroot made by debootstrap from
# Debian's packages, a fresh clone of this repository's HEAD, as root, the README's first
# command `scripts/setup.sh && build/bin/morvc -v -e examples/rename.morv -p examples/photos`
# from its start to the first result line and to its end. Needs root, debootstrap and the
# network (apt and npm fetch inside the chroot).
#   scripts/bench-first-run.sh [work folder]   (default /var/tmp/morv-first-run; the base
#       system is made once in base/ and copied for every run; JOBS: build jobs inside,
#       default all cores; MIRROR: the Debian mirror; KEEP=1 keeps the run's tree)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
WORK="${1:-/var/tmp/morv-first-run}"
MIRROR="${MIRROR:-http://deb.debian.org/debian}"
[ "$(id -u)" -eq 0 ] || { echo "run as root (chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "missing packages: debootstrap (apt-get install debootstrap)" >&2; exit 1; }

BASE="$WORK/base"
if [ ! -x "$BASE/bin/bash" ]; then
  rm -rf "$BASE"
  mkdir -p "$WORK"
  debootstrap bookworm "$BASE" "$MIRROR" >"$WORK/debootstrap.log"
  # The installer's sources: the release, its updates and the security archive.
  cat > "$BASE/etc/apt/sources.list" <<EOF
deb $MIRROR bookworm main
deb $MIRROR bookworm-updates main
deb http://security.debian.org/debian-security bookworm-security main
EOF
  rm -rf "$BASE/var/lib/apt/lists/"*
fi

RUN="$WORK/run"
umount_all() {
  for m in dev/pts dev proc sys; do umount "$RUN/$m" 2>/dev/null || true; done
}
cleanup() {
  umount_all
  [ -n "${KEEP:-}" ] || rm -rf "$RUN"
}
umount_all
rm -rf "$RUN"
cp -a "$BASE" "$RUN"
trap cleanup EXIT
cp /etc/resolv.conf "$RUN/etc/resolv.conf"
mount -t proc proc "$RUN/proc"
mount -t sysfs sys "$RUN/sys"
mount --bind /dev "$RUN/dev"
mount --bind /dev/pts "$RUN/dev/pts"
git clone -q --no-local "$ROOT" "$RUN/root/morvane"
(cd "$RUN/root/morvane" && git checkout -q "$(git -C "$ROOT" rev-parse HEAD)")

LOG="$WORK/first-run.log"
start=$(date +%s.%N)
chroot "$RUN" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  TERM=dumb JOBS="${JOBS:-}" /bin/bash -c \
  'cd /root/morvane && { [ -n "$JOBS" ] || unset JOBS; } && scripts/setup.sh && build/bin/morvc -v -e examples/rename.morv -p examples/photos' 2>&1 |
  while IFS= read -r line; do
    printf '%s %s\n' "$(date +%s.%N)" "$line"
  done > "$LOG"
end=$(date +%s.%N)
first=$(awk '$2 == "Result:" { print $1; exit }' "$LOG")
[ -n "$first" ] || { echo "no result line; see $LOG" >&2; tail -20 "$LOG" >&2; exit 1; }
# The phases by the time of their first line: apt, QuickJS, configure and build.
apt_end=$(awk '/^[0-9.]+ (Processing triggers|Setting up)/ { t = $1 } END { print t }' "$LOG")
build_start=$(awk '$2 ~ /^\[1\// { print $1; exit }' "$LOG")
packages=$(grep -c '^[0-9.]* Setting up ' "$LOG" || true)
awk -v s="$start" -v a="${apt_end:-$start}" -v b="${build_start:-$start}" -v f="$first" -v e="$end" \
  -v p="$packages" 'BEGIN {
  printf "first run: %.0f s to the first result line, %.0f s in all\n", f - s, e - s
  printf "  apt (%d packages) %.0f s, QuickJS and configure %.0f s, build and run %.0f s\n", p, a - s, b - a, f - b
}'
grep -E ' Result: ' "$LOG" | sed 's/^[0-9.]* //'
