# Shared part of the reader fuzzing scripts: builds a libFuzzer target over the
# metadata library with clang (fuzzer + address and undefined-behaviour
# sanitizers) and runs it. Sourced with ROOT and OUT set; call
# fuzz_build <source> <binary>, then fuzz_run <binary> <dictionary> <seconds> <jobs>.

fuzz_build() {
  local target_src="$1" target_bin="$2"
  CXX=${CXX_FUZZ:-clang++}
  if ! command -v "$CXX" >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then echo "clang++ missing: install Debian's clang (run as root)" >&2; exit 1; fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang
  fi
  for tool in convert exiftool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool missing (imagemagick, libimage-exiftool-perl)" >&2; exit 1; }
  done

  # The readers and what they reach: the metadata library and the foundation
  # helpers it calls, compiled into an archive so that the linker takes only
  # the objects the target needs.
  local OBJ="$OUT/obj"
  rm -rf "$OBJ"
  mkdir -p "$OBJ"
  CXXFLAGS=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
            -fno-sanitize-recover=undefined -DPCRE2_CODE_UNIT_WIDTH=8
            -Icore/foundation -Icore/metadata $(pkg-config --cflags icu-uc icu-i18n libpcre2-8))
  local pids=() src
  for src in core/foundation/*.cpp core/metadata/*.cpp; do
    "$CXX" "${CXXFLAGS[@]}" -c "$src" -o "$OBJ/$(basename "$(dirname "$src")")_$(basename "$src" .cpp).o" &
    pids+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "${FUZZ_BUILD_JOBS:-4}" ]; do sleep 0.2; done
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  rm -f "$OUT/libmorv_fuzz.a"
  ar rcs "$OUT/libmorv_fuzz.a" "$OBJ"/*.o
  "$CXX" "${CXXFLAGS[@]}" -fsanitize=fuzzer "$target_src" "$OUT/libmorv_fuzz.a" \
    $(pkg-config --libs icu-uc icu-i18n libpcre2-8) -lpugixml -lcrypto -lz \
    -o "$target_bin"
}

# Runs a built target in OUT over its corpus and seeds.
fuzz_run() {
  local bin="$1" dict="$2" seconds="$3" jobs="$4"
  echo "fuzzing for $seconds s ($jobs job(s)); output in $OUT"
  cd "$OUT"
  local args=(-max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048
              -malloc_limit_mb=256 -dict="$dict" -artifact_prefix=artifacts/ -print_final_stats=1)
  if [ "$jobs" -gt 1 ]; then args+=(-fork="$jobs"); fi
  ASAN_OPTIONS=detect_leaks=1 "./$bin" "${args[@]}" corpus seeds
}
