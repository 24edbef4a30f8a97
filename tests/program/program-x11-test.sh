#!/usr/bin/env bash
# The program on a real X display through SDL, driven with xdotool as a
# person would: the colour bars where the frame windows' frames say, a mixer
# dragged from the catalogue onto its slot, a movie dragged from the desktop
# onto the movie looper's clip list, Ctrl+Q, and a clean exit.
#   program-x11-test.sh TAPIOCACIRCUS XSHOT XDND-DROP [PICTURE]
# With PICTURE, the screen with the loaded mixer is kept there as a PNG.
set -u
program=$1
xshot=$2
xdnd_drop=$3
picture=${4:-}
log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$log" "$work"' EXIT
"$program" --display=sdl >"$log" 2>&1 &
pid=$!

fail() {
    echo "program-x11-test: $1"
    cat "$log"
    kill "$pid" 2>/dev/null
    exit 1
}
colour() { "$xshot" "$1" "$2" | awk '{print $3}'; }
# Waits for the program to draw, up to a minute: sanitizer builds start slowly.
expect_colour() {
    local got
    for _ in $(seq 600); do
        got=$(colour "$1" "$2")
        [ "$got" = "$3" ] && return 0
        sleep 0.1
    done
    fail "pixel $1 $2 is $got, not $3 ($4)"
}
# Waits until row text (a dark pixel) shows on the line from x0 to x1 at y.
expect_text() {
    local points=()
    for x in $(seq "$1" "$2"); do points+=("$x" "$3"); done
    local x y rgb c
    for _ in $(seq 600); do
        while read -r x y rgb; do
            c=$((16#$rgb))
            (( (c >> 16) < 96 && ((c >> 8) & 255) < 96 && (c & 255) < 96 )) && return 0
        done < <("$xshot" "${points[@]}")
        sleep 0.1
    done
    fail "no text between x $1 and $2 at y $3 ($4)"
}

expect_colour 520 90 CCCCCC "Default Output, first bar"
# Picture pixel (x, y) of a window whose content starts at (left, top) is at
# (left + 5 + x, top + 5 + y).
expect_colour $((10 + 5 + 5)) $((75 + 5 + 5)) CCCCCC "Source 1, grey bar"
expect_colour $((10 + 5 + 30)) $((75 + 5 + 5)) FFFF00 "Source 1, yellow bar"
expect_colour $((10 + 5 + 150)) $((75 + 5 + 90)) CCCCCC "Source 1, grey in the middle band"
expect_colour $((10 + 5 + 100)) $((280 + 5 + 50)) FF00FF "Source 2, magenta bar"
expect_colour $((510 + 5 + 280)) $((75 + 5 + 100)) 0000FF "Default Output, blue bar"
expect_colour $((510 + 5 + 100)) $((75 + 5 + 230)) 000000 "Default Output, black band"
expect_colour $((510 + 2)) $((75 + 2)) D8D8D8 "Default Output, border"

# Drags the catalogue row at height ROW onto the slot whose icon is at
# (X, Y), at a hand's pace, and waits for the icon to show the plug-in
# (an empty slot's icon is washed out).
#   load_into_slot ROW X Y WHAT
load_into_slot() {
    local row=$1 slot_x=$2 slot_y=$3 empty_icon
    empty_icon=$(colour "$slot_x" "$slot_y")
    # The catalogue fills its list once the plug-in manager answers.
    expect_text 540 610 "$row" "the catalogue's $4 row"
    xdotool mousemove 575 "$row" mousemove_relative 1 0 mousemove_relative -- -1 0
    xdotool mousedown 1
    local dx=$(( (slot_x - 575) / 40 )) dy=$(( (slot_y - row) / 40 ))
    for _ in $(seq 40); do
        xdotool mousemove_relative -- $dx $dy
        sleep 0.02
    done
    xdotool mousemove "$slot_x" "$slot_y" mousemove_relative 1 0 mousemove_relative -- -1 0
    xdotool mouseup 1
    for _ in $(seq 600); do
        [ "$(colour "$slot_x" "$slot_y")" != "$empty_icon" ] && return 0
        sleep 0.1
    done
    fail "the slot at $slot_x $slot_y did not take the $4"
}

load_into_slot 427 332 208 "Alpha Mixer"
if [ -n "$picture" ]; then
    xdotool mousemove 855 575
    "$xshot" --png "$picture" || fail "no picture"
fi

# A movie dragged from the desktop onto the movie looper's clip list, in
# its settings window at (100, 100): the list shows its red frame while
# the drag is over it, and takes the movie when it is let go.
ffmpeg -loglevel error -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -pix_fmt yuv420p \
    "$work/clip.mp4" || fail "no clip made"
load_into_slot 397 260 138 "Movie Looper"
xdotool mousemove 215 465 click 1
xdotool mousemove 296 138 click 1
expect_colour 145 160 FFFFFF "the movie looper's clip list"
mkfifo "$work/hold"
exec 9<>"$work/hold"
"$xdnd_drop" --from 150 500 --hold 145 160 "$work/clip.mp4" <&9 >"$work/drag.out" 2>&1 &
drag=$!
for _ in $(seq 600); do
    grep -q over "$work/drag.out" && break
    kill -0 "$drag" 2>/dev/null || fail "the drag ended early: $(cat "$work/drag.out")"
    sleep 0.1
done
expect_colour 105 160 FF0000 "the clip list's drop frame while the movie is over it"
echo go >&9
wait "$drag" || fail "the clip list did not take the movie: $(cat "$work/drag.out")"
expect_text 110 180 136 "the clip list's row for the movie"
expect_colour 105 160 FFFFFF "the clip list without its drop frame after the drop"

# Ctrl+Q in the patch bay: every window closes and the program ends by itself.
# The key goes where the keyboard is, so it waits until the click has
# given the patch bay the focus.
patch_bay=$(xdotool search --name "^Tapioca Circus!$" | head -n 1)
[ -n "$patch_bay" ] || fail "no patch bay window"
xdotool mousemove 215 465 click 1
for _ in $(seq 600); do
    [ "$(xdotool getwindowfocus)" = "$patch_bay" ] && break
    sleep 0.1
done
[ "$(xdotool getwindowfocus)" = "$patch_bay" ] || fail "the click did not give the patch bay the keyboard"
xdotool key ctrl+q
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    fail "still running after Ctrl+Q"
fi
wait "$pid"
status=$?
[ $status -eq 0 ] || fail "exit status $status"
echo "program-x11-test: passed"
