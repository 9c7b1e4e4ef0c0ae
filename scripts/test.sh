#!/usr/bin/env bash
# Builds and runs the whole test suite with warnings as errors in four builds: Debug (with the
# benchmarks), Release and RelWithDebInfo (so a warning that only the optimiser sees is caught
# here and not by a packager), and AddressSanitizer + UndefinedBehaviorSanitizer. The Release
# build is also installed and packaged (scripts/check-package.sh). Then a short run of each fuzz
# target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests

echo "== formatting (clang-format)"
sources=$(find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | sort)
# shellcheck disable=SC2086
if ! clang-format --dry-run --Werror $sources; then
  echo "Some files are not formatted: run clang-format -i on them." >&2
  exit 1
fi

jobs=$(nproc)
run_suite() {
  local dir=$1 type=$2
  shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DRV_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 120
}

echo "== build and test (Debug, -Wall -Wextra -Werror)"
run_suite build/check Debug -DRV_BENCH=ON
for type in Release RelWithDebInfo; do
  echo "== build and test ($type, -Wall -Wextra -Werror)"
  run_suite "build/check-${type,,}" "$type"
done
echo "== install and Debian package (from the Release build)"
bash scripts/check-package.sh build/check-release
echo "== build and test (AddressSanitizer + UndefinedBehaviorSanitizer)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/sanitize Debug -DRV_SANITIZE=ON

if [ -f fuzz/CMakeLists.txt ]; then
  echo "== fuzz targets (bounded)"
  cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DRV_WERROR=ON -DBUILD_TESTING=OFF -DRV_FUZZ=ON \
    >/dev/null
  cmake --build build/fuzz -j "$jobs" --target fuzzers
  for target in build/fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    "$target" -max_total_time=20 -print_final_stats=0 >/dev/null 2>&1 \
      || { echo "fuzz target $target failed"; "$target" -runs=0 >/dev/null; exit 1; }
    echo "$(basename "$target"): 20 s, no crash"
  done
fi
