#!/usr/bin/env bash
# Installs what is missing, builds the release, sanitizer and fuzz configurations,
# and runs every test in each. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
JOBS="$(nproc)"

step() { printf '\n=== %s ===\n' "$*"; }

step "release: build and test"
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
ctest --preset release -j "$JOBS"

step "AddressSanitizer + UndefinedBehaviorSanitizer: build and test"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS"
ctest --preset asan -j "$JOBS"

step "ThreadSanitizer: link tests"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$JOBS"
ctest --preset tsan -j "$JOBS"

step "fuzz: short run of every libFuzzer target"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS"
scripts/run-fuzzers.sh build/fuzz "${QUARIX_FUZZ_SECONDS:-10}"
