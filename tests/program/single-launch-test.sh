#!/usr/bin/env bash
# Single launch holds per user and display: a second program on the same X
# display is refused and hands its files to the first, one on another display runs beside the first, and a
# program that cannot keep its launch lock says why and ends with status 1.
#   single-launch-test.sh TAPIOCACIRCUS WITH-XVFB TC-SCRIPT  (run on a private X display)
set -u
program=$1
with_xvfb=$2
tool=$3
work=$(mktemp -d)
# The programs are ended; the second display's wrapper then ends by itself
# and stops its server (killed, it would leave the server running).
pids=()
finish() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "single-launch-test: $1"
    for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
    exit 1
}
# Waits, without a fixed pause, until the patch bay is mapped on $DISPLAY.
patch_bay_shown() {
    timeout 30 xdotool search --sync --onlyvisible --name "Tapioca Circus!" >/dev/null 2>&1
}

"$program" --display=sdl >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
patch_bay_shown || fail "the first program shows no patch bay"

# The same display: refused, and the first one runs on.
"$program" --display=sdl >"$work/same.log" 2>&1
status=$?
[ $status -eq 0 ] || fail "a second program on the same display ended with $status"
grep -q "already running" "$work/same.log" || fail "a second program on the same display was not refused"
kill -0 "$first" 2>/dev/null || fail "the first program ended"

# A second start with a movie hands it over: the Movie Looper goes into
# Source 1 with the movie in its clip list, and the patch bay comes up.
ffmpeg -loglevel error -f lavfi -i testsrc=size=64x48:rate=10 -frames:v 10 -c:v libx264 \
    -pix_fmt yuv420p "$work/clip one.mp4" || fail "the clip could not be made"
(cd "$work" && "$program" --display=sdl "clip one.mp4") >"$work/files.log" 2>&1
status=$?
[ $status -eq 0 ] || fail "a second start with a movie ended with $status"
for _ in $(seq 300); do
    "$tool" set Value of View source1ui of Window "Tapioca Circus!" to 1 >/dev/null 2>&1
    label=$("$tool" get Label of View radio1 of Window "Source 1 UI" 2>/dev/null)
    [ "$label" = Forwards ] && break
    sleep 0.1
done
[ "$label" = Forwards ] || fail "the movie of a second start did not bring the Movie Looper into Source 1"
kill -0 "$first" 2>/dev/null || fail "the first program ended after a second start with a movie"

# Another display: both run. The second one's display lives as long as the
# inner command, which reports when its patch bay shows and then waits.
mkfifo "$work/other.fifo"
exec 8<>"$work/other.fifo"
export program work
"$with_xvfb" bash -c '
    "$program" --display=sdl >"$work/other.log" 2>&1 &
    other=$!
    if timeout 30 xdotool search --sync --onlyvisible --name "Tapioca Circus!" >/dev/null 2>&1; then
        echo "shown $other" >"$work/other.fifo"
    else
        echo "missing $other" >"$work/other.fifo"
    fi
    wait
' &
read -r -t 60 shown other <&8 || fail "the program on another display never started"
pids+=("$other")
[ "$shown" = shown ] || fail "the program on another display did not show its patch bay"
kill -0 "$other" 2>/dev/null || fail "the program on another display ended"
kill -0 "$first" 2>/dev/null || fail "the first program ended when another display got one"
kill "$other"

# A lock directory others could reach: refused with a reason, status 1.
mkdir -m 0777 "$work/tmp" "$work/tmp/kit-$(id -u)"
chmod 0777 "$work/tmp/kit-$(id -u)"
env -u XDG_RUNTIME_DIR TMPDIR="$work/tmp" "$program" --display=sdl >"$work/unsafe.log" 2>&1
status=$?
[ $status -eq 1 ] || fail "with an unsafe lock directory the program ended with $status"
grep -q "cannot keep the launch lock in $work/tmp/kit-$(id -u)" "$work/unsafe.log" ||
    fail "with an unsafe lock directory the program did not say why"
echo "single-launch-test: passed"
