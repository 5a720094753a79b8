#!/usr/bin/env bash
# Installs what is missing, builds the release, sanitizer and fuzz configurations,
# and runs every test in each. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
JOBS="$(nproc)"
LOG="$(mktemp)"
trap 'rm -f "$LOG"' EXIT

step() { printf '\n=== %s ===\n' "$*"; }
# Runs one ctest preset; its summary line is kept for the total at the end.
run_ctest() { ctest --preset "$1" -j "$JOBS" | tee -a "$LOG"; }

step "release: build and test"
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
run_ctest release

step "AddressSanitizer + UndefinedBehaviorSanitizer: build and test"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS"
run_ctest asan

step "ThreadSanitizer: link tests"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$JOBS"
run_ctest tsan

step "fuzz: short run of every libFuzzer target"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS"
scripts/run-fuzzers.sh build/fuzz "${QUARIX_FUZZ_SECONDS:-20}" | tee -a "$LOG"

# ctest: "100% tests passed, 0 tests failed out of 20"; fuzzers: "fuzz: 3 passed, 0 failed".
total=$(grep -oE 'tests failed out of [0-9]+' "$LOG" | awk '{s += $NF} END {print s + 0}')
failed=$(grep -oE '[0-9]+ tests failed' "$LOG" | awk '{s += $1} END {print s + 0}')
fuzzed=$(grep -oE '^fuzz: [0-9]+ passed' "$LOG" | awk '{s += $2} END {print s + 0}')
printf '\nall: %d passed, %d failed\n' $((total - failed + fuzzed)) "$failed"
