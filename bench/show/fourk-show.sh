#!/usr/bin/env bash
# bench/show/fourk-show.sh [ROUNDS] [SECONDS]
# The 4K show in the real program (show_fourk_bench, built by scripts/build)
# in ROUNDS fresh processes (default 3) of SECONDS measured seconds each
# (default 60), each beside the ffmpeg tool's equivalent graph, then the
# median of each figure over the processes. The two clips (4K, 30 frames a
# second, 10 s, H.264 with key frames 250 apart, a moving pattern under a
# little noise so decoding is real work) are made once and kept in
# TC_SHOW_CLIPS (default a folder under TMPDIR). TC_BUILD names another
# build directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${TC_BUILD:-$root/build}/bench/show/show_fourk_bench
rounds=${1:-3}
seconds=${2:-60}
clips=${TC_SHOW_CLIPS:-${TMPDIR:-/tmp}/tc-fourk-clips}
[ -x "$bench" ] || { echo "fourk-show: no $bench (run scripts/build)" >&2; exit 1; }
mkdir -p "$clips"

make_clip() {
    local path=$1 pattern=$2
    [ -s "$path" ] && return 0
    echo "fourk-show: making $path" >&2
    ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "$pattern" \
        -vf "noise=alls=3:allf=t" -t 10 -c:v libx264 -preset veryfast \
        -g 250 -keyint_min 250 -sc_threshold 0 -pix_fmt yuv420p "$path.part.mp4"
    mv "$path.part.mp4" "$path"
}
make_clip "$clips/first.mp4" "testsrc2=size=3840x2160:rate=30"
make_clip "$clips/second.mp4" "testsrc2=size=3840x2160:rate=30,hflip,vflip"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for round in $(seq "$rounds"); do
    echo "round $round of $rounds, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    "$bench" "$clips/first.mp4" "$clips/second.mp4" "$seconds" |
        grep -E '^(show over|a tick|program|ffmpeg graph|result)' | tee -a "$results"
done
echo "median over $rounds fresh processes:"
grep '^result' "$results" | tr ' ' '\n' | grep = | awk -F= '
    { values[$1] = values[$1] " " $2; if (!($1 in seen)) { seen[$1] = 1; order[++count] = $1 } }
    END {
        for (i = 1; i <= count; i++) {
            n = split(values[order[i]], v, " ")
            for (a = 1; a <= n; a++) for (b = a + 1; b <= n; b++) if (v[b] + 0 < v[a] + 0) { t = v[a]; v[a] = v[b]; v[b] = t }
            printf "  %-20s %10s   (lowest %s, highest %s)\n", order[i], v[int((n + 1) / 2)], v[1], v[n]
        }
    }'
