#!/usr/bin/env bash
# run-fuzzers.sh BUILD_DIR SECONDS: runs each fuzz_* program in BUILD_DIR/fuzz for SECONDS,
# starting from its committed seed corpus. Any crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/fuzz}"
seconds="${2:-20}"
status=0
passed=0
failed=0
for f in "$build"/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] || continue # skips the build's *_autogen folders
    name="$(basename "$f")"
    work="$(mktemp -d)"
    seeds="fuzz/corpus/${name#fuzz_}"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
    echo "fuzzing $name for ${seconds}s"
    if "$f" -max_total_time="$seconds" -print_final_stats=0 "$work" >"$work.log" 2>&1; then
        passed=$((passed + 1))
    else
        tail -n 40 "$work.log"
        failed=$((failed + 1))
        status=1
    fi
    rm -rf "$work" "$work.log"
done
if [ $((passed + failed)) -eq 0 ]; then
    echo "no fuzz targets in $build/fuzz" >&2
    exit 1
fi
echo "fuzz: $passed passed, $failed failed"
exit $status
