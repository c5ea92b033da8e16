# Shared part of the fuzz scripts (sourced): the clang check and the build of a
# libFuzzer target over the metadata library.
#
#   fuzz_build OUT TARGET_SOURCE BINARY_NAME
#
# compiles core/foundation and core/metadata with the fuzzer, address and
# undefined-behaviour sanitizers into OUT/libmorv_fuzz.a (so the linker takes
# only the objects the target needs) and links OUT/BINARY_NAME.
#
#   fuzz_run OUT BINARY_NAME DICTIONARY SECONDS JOBS
#
# runs it in OUT over OUT/corpus and OUT/seeds; findings go to OUT/artifacts.

CXX=${CXX_FUZZ:-clang++}
if ! command -v "$CXX" >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then echo "clang++ missing: install Debian's clang (run as root)" >&2; exit 1; fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang
fi

fuzz_build() {
  local out="$1" source="$2" name="$3"
  local obj="$out/obj"
  rm -rf "$obj"
  mkdir -p "$obj"
  local flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
               -fno-sanitize-recover=undefined -DPCRE2_CODE_UNIT_WIDTH=8
               -Icore/foundation -Icore/metadata $(pkg-config --cflags icu-uc icu-i18n libpcre2-8))
  local pids=() src
  for src in core/foundation/*.cpp core/metadata/*.cpp; do
    "$CXX" "${flags[@]}" -c "$src" -o "$obj/$(basename "$(dirname "$src")")_$(basename "$src" .cpp).o" &
    pids+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "${FUZZ_BUILD_JOBS:-4}" ]; do sleep 0.2; done
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  rm -f "$out/libmorv_fuzz.a"
  ar rcs "$out/libmorv_fuzz.a" "$obj"/*.o
  "$CXX" "${flags[@]}" -fsanitize=fuzzer "$source" "$out/libmorv_fuzz.a" \
    $(pkg-config --libs icu-uc icu-i18n libpcre2-8) -lpugixml -lcrypto \
    -o "$out/$name"
}

fuzz_run() {
  local out="$1" name="$2" dict="$3" seconds="$4" jobs="$5"
  echo "fuzzing for $seconds s ($jobs job(s)); output in $out"
  cd "$out"
  local args=(-max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048
              -malloc_limit_mb=256 -dict="$dict" -artifact_prefix=artifacts/ -print_final_stats=1)
  if [ "$jobs" -gt 1 ]; then args+=(-fork="$jobs"); fi
  ASAN_OPTIONS=detect_leaks=1 "./$name" "${args[@]}" corpus seeds
}
