#!/usr/bin/env bash
# Types real keys with xdotool into the gallery's text field in a real SDL
# window, pastes what xclip put on the X clipboard, and copies the field's
# text back out for xclip to read.
#   gallery-text-test.sh GALLERY
set -u
. "$(dirname "$0")/gallery-driver.sh" "$1" gallery-text-test

# Selects the field's text and sends it with Enter; the gallery prints it.
# (Ctrl+A is the gallery's About.)
select_all() { xdotool key Home shift+End; }
send_text() {
    select_all
    xdotool type --delay 40 "$1"
    xdotool key Return
}

wait_for "at name "
sleep 0.5
click name
sleep 0.3

send_text "Night rain 2"
wait_for "text Night rain 2"

# A character the US layout has no key for: xdotool maps it for the moment.
send_text "café"
wait_for "text café"

printf 'from the X clipboard ✓' | xclip -selection clipboard
select_all
xdotool key ctrl+v Return
wait_for "text from the X clipboard ✓"

select_all
xdotool key BackSpace
xdotool type --delay 40 "copied out"
select_all
xdotool key ctrl+c
for _ in $(seq 50); do
    got=$(xclip -o -selection clipboard 2>/dev/null)
    [ "$got" = "copied out" ] && break
    sleep 0.1
done
[ "$got" = "copied out" ] || fail "the X clipboard holds \"$got\", not \"copied out\""

quit_with_ctrl_q
