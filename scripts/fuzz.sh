#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time
# (VORN_FUZZ_SECONDS, default 30), with fuzz/<name>.dict as its dictionary and
# the inputs in fuzz/corpus/<name> (earlier finds, run first every time) when
# there are. Exits non-zero when one finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VORN_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${VORN_FUZZ_SECONDS:-30}
shopt -s nullglob
targets=(fuzz/*.cpp)
[[ ${#targets[@]} -eq 0 ]] && exit 0

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVORN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

status=0
for source in "${targets[@]}"; do
  name=$(basename "$source" .cpp)
  corpus=$build/corpus-$name
  mkdir -p "$corpus"
  dictionary=()
  [[ -f fuzz/$name.dict ]] && dictionary=(-dict="fuzz/$name.dict")
  seeds=()
  [[ -d fuzz/corpus/$name ]] && seeds=("fuzz/corpus/$name")
  echo "Fuzzing $name for ${seconds}s"
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=4096 -print_final_stats=0 "${dictionary[@]}" \
    -artifact_prefix="$build/crash-$name-" "$corpus" "${seeds[@]}" >"$build/fuzz-$name.log" 2>&1 \
    || { echo "fuzz_$name failed; see $build/fuzz-$name.log"; tail -40 "$build/fuzz-$name.log"; status=1; }
done
exit $status
