#!/usr/bin/env bash
# Timed run: the editor polls the level meters of a paced virtual device for MINUTES (default
# 10); its resident memory and CPU time are sampled from /proc every 10 s.
#   scripts/level-soak.sh [MINUTES] [BUILD_DIR]
set -euo pipefail
minutes=${1:-10}
build=${2:-build/release}
work=$(mktemp -d)
trap 'kill $editor $sim 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/apps/quarix-device-sim/quarix-device-sim" --pace --link "$work/line" \
    --log "$work/line.jsonl" >/dev/null 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$work/line" ] && break; sleep 0.1; done
QT_QPA_PLATFORM=offscreen "$build/apps/quarix-editor/quarix-editor" --port "$work/line" \
    >/dev/null 2>&1 &
editor=$!

hz=$(getconf CLK_TCK)
sample() { # seconds rss_kB cpu_ticks
    local rss ticks
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$editor/status")
    ticks=$(awk '{print $14 + $15}' "/proc/$editor/stat")
    echo "$SECONDS $rss $ticks"
}
SECONDS=0
sleep 30 # connected and polling
read -r t0 rss0 c0 < <(sample)
echo "t(s)  rss(kB)  cpu(% of one core, last 10 s)"
prev_t=$t0 prev_c=$c0
end=$((minutes * 60))
while [ "$SECONDS" -lt "$end" ]; do
    sleep 10
    read -r t rss c < <(sample)
    awk -v t="$t" -v r="$rss" -v dc=$((c - prev_c)) -v dt=$((t - prev_t)) -v hz="$hz" \
        'BEGIN { printf "%5d  %7d  %5.2f\n", t, r, 100 * dc / hz / dt }'
    prev_t=$t prev_c=$c
done
read -r t1 rss1 c1 < <(sample)
polls=$(grep -c '"dir":"rx".*"code":64' "$work/line.jsonl" || true)
awk -v r0="$rss0" -v r1="$rss1" -v dc=$((c1 - c0)) -v dt=$((t1 - t0)) -v hz="$hz" -v p="$polls" \
    'BEGIN { printf "summary: %d s measured, rss %d -> %d kB (%+d kB), cpu %.2f %% of one core, %d level requests\n", dt, r0, r1, r1 - r0, 100 * dc / hz / dt, p }'
