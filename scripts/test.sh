#!/usr/bin/env bash
# The whole CI, one line per stage: formatting; Debug (with the benchmarks) and Release builds
# with warnings as errors and their tests; a RelWithDebInfo build, for the warnings only the
# optimiser at -O2 sees; the install and Debian package check of the Release build
# (scripts/check-package.sh); one clang tree with AddressSanitizer and UndefinedBehaviorSanitizer
# that builds both the tests and the fuzz targets, its tests, and a bounded run of each fuzz
# target. Everything the stages print goes to build/test.log; a stage that fails shows what
# failed and ends the run.
# JOBS=N sets the parallel jobs (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=$PWD/build/test.log
: >"$log"
jobs=${JOBS:-$(nproc)}
fuzz_seconds=20
started=$SECONDS

# Prints what a failed stage left in `part`: the failed tests, the compiler's errors, or the end.
show_failures() {
  local part=$1
  if grep -q "tests FAILED:" "$part"; then
    sed -n '/tests FAILED:/,$p' "$part" | grep -vE '^(Errors while running|Output from these|Use "--rerun)'
    grep -E '^(FAIL|.*: Failure$)' "$part" | head -n 20 || true
  elif grep -qE 'error:|Error [0-9]+|FAILED:' "$part"; then
    grep -E 'error:|FAILED:' "$part" | head -n 25
  else
    tail -n 20 "$part"
  fi
}

# stage NAME COMMAND...: runs COMMAND with its output in the log and prints one line.
stage() {
  local name=$1 start=$SECONDS part
  shift
  part=$(mktemp)
  echo "== $name" >>"$log"
  if "$@" >"$part" 2>&1; then
    cat "$part" >>"$log"
    rm -f "$part"
    printf '%-62s ok %4ds\n' "$name" $((SECONDS - start))
    return 0
  fi
  cat "$part" >>"$log"
  printf '%-62s FAILED %4ds\n' "$name" $((SECONDS - start))
  show_failures "$part"
  rm -f "$part"
  echo "The whole output is in $log."
  exit 1
}

configure_and_build() {  # DIR TYPE CMAKE_OPTIONS...
  local dir=$1 type=$2
  shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DRV_WERROR=ON "$@" &&
    cmake --build "$dir" -j "$jobs"
}

run_tests() {  # DIR
  ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 120
}

# stage_tests NAME DIR: the tests of DIR as a stage, followed by ctest's own closing count.
stage_tests() {
  stage "$1" run_tests "$2"
  grep -E '^[0-9]+% tests passed' "$log" | tail -n 1
}

check_format() {
  local sources
  sources=$(find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | sort)
  # shellcheck disable=SC2086
  clang-format --dry-run --Werror $sources
}

# Each fuzz target runs for fuzz_seconds, all at once; a crash shows its input's output.
run_fuzzers() {
  local target pids=() names=() failed=0 i
  for target in build/sanitize/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 \
      >"$target.out" 2>&1 &
    pids+=($!)
    names+=("$target")
  done
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      echo "$(basename "${names[$i]}"): ${fuzz_seconds} s, no crash"
    else
      echo "FAIL: fuzz target ${names[$i]} failed:"
      tail -n 30 "${names[$i]}.out"
      failed=1
    fi
  done
  [ "${#pids[@]}" -gt 0 ] && [ "$failed" -eq 0 ]
}

stage "packages (scripts/install-deps.sh --tests)" bash scripts/install-deps.sh --tests
stage "formatting (clang-format)" check_format
stage "build Debug with the benchmarks (-Werror)" configure_and_build build/check Debug -DRV_BENCH=ON
stage_tests "tests Debug" build/check
stage "build Release (-Werror)" configure_and_build build/check-release Release
stage_tests "tests Release" build/check-release
stage "build RelWithDebInfo (-Werror)" configure_and_build build/check-relwithdebinfo RelWithDebInfo \
  -DBUILD_TESTING=OFF
stage "install and Debian package of the Release build" bash scripts/check-package.sh build/check-release
stage "build clang, AddressSanitizer + UBSan, with the fuzz targets" \
  configure_and_build build/sanitize Debug -DCMAKE_CXX_COMPILER=clang++ -DRV_SANITIZE=ON -DRV_FUZZ=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  stage_tests "tests AddressSanitizer + UBSan" build/sanitize
stage "fuzz targets, ${fuzz_seconds} s each" run_fuzzers
echo "all stages passed in $((SECONDS - started)) s; the whole output is in $log"
