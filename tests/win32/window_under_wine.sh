#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows program under Wine, black-box, on a private X server with real input: its
# window, texts and focus read through the controls themselves (wininspect), presses and
# keys sent through XTEST, the clicks counted in what Wine's sound driver wrote.
# Usage: window_under_wine.sh TEMPOLINO.EXE WININSPECT.EXE
#        (with $TEMPOLINO_X_DIR and $TEMPOLINO_WINE_DIR from the fixtures)
set -u
exe=$1
inspector=$2
. "$(dirname "$0")/../support/program.sh"
wine_run=$(cd "$(dirname "$0")/../support" && pwd)/wine_run.sh
sound="$TEMPOLINO_WINE_DIR/sound.raw"
inspect() { "$wine_run" "$inspector" "$1" 2>/dev/null | tr -d '\r'; }
# The text of the control at X, Y in the clock window.
control_at() { inspect Tempolino | awk -F'\t' -v x="$1" -v y="$2" '$1 == "control" && $3 == x && $4 == y { print $8 }'; }
# Clicks heard so far: each whole click writes the 1774 bytes of its image. The presses
# here are spaced wider than a click, so none is cut off.
clicks() {
    sleep 0.4
    echo $(($(stat -c %s "$sound" 2>/dev/null || echo 0) / 1774))
}
# Which clock runs: the face that moves on within 1.3 s.
running() {
    left=$(control_at 0 0)
    right=$(control_at 424 0)
    sleep 1.3
    if [ "$(control_at 0 0)" != "$left" ]; then
        echo left
    elif [ "$(control_at 424 0)" != "$right" ]; then
        echo right
    else
        echo none
    fi
}
press() { "$xdrive" click "$window" "$1" "$2" "$3"; }  # x y button (1 left, 2 middle, 3 right)

rm -f "$sound"
started=$(date +%s%N)
start_program "$TEMPOLINO_WINE_DIR/out" "$wine_run" "$exe"
echo "the window appeared $((($(date +%s%N) - started) / 1000000)) ms after wine started"

# --- the window as it opens ---------------------------------------------------------------
set -- $("$xdrive" geometry "$window")
check "client area on the X server" "$3 x $4" "740 x 223"
inspect Tempolino >"$TEMPOLINO_WINE_DIR/window.txt"
check "one window titled Tempolino, 740 x 223, fixed, close box only" \
    "$(awk -F'\t' '$1 == "window" { print $2, $3, $4, $5, $6, $7 }' "$TEMPOLINO_WINE_DIR/window.txt")" \
    "1 740 223 - - -"
controls=$(awk -F'\t' '$1 == "control" && $8 !~ /\(/ { print $2, $3, $4, $5, $6, $7, $8 }' \
    "$TEMPOLINO_WINE_DIR/window.txt" | sort)
check "faces and buttons in place, Reset Clock focused" "$controls" "Button 328 40 81 49 focus Reset Clock
Button 328 96 81 33 - Help
Static 0 0 313 145 - 00:00
Static 424 0 313 145 - 00:00"
message=$(awk -F'\t' '$1 == "control" && $8 ~ /\(/ { print $2, $3, $4, $5, $6 }' \
    "$TEMPOLINO_WINE_DIR/window.txt")
check "the message line in place" "$message" "Static 208 152 529 65"
quotation=$(awk -F'\t' '$1 == "control" && $8 ~ /\(/ { print $8 }' "$TEMPOLINO_WINE_DIR/window.txt")
found=no
for q in "Love your neighbour as yourself.  (Mark 12:31)" \
    "Life is more than food, and the body is more than clothes. Consider the raven: They do not sow or reap, they have no storeroom or barn; yet God feeds them. (Luke 12:23-24)" \
    "If your brother sins, rebuke him, and if he repents, forgive him.  If he sins against you seven times in a day, and seven times comes back to you and says, 'I repent,' forgive him. (Luke 17:3-4)" \
    "The kingdom of God does not come with your careful observation, nor will people say ,'Here it is,' or 'There it is,' because the kingdom of God is within you.  (Luke 17:20-21)"; do
    [ "$quotation" = "$q" ] && found=yes
done
check "the message is one of the four quotations" "$found" "yes"
check "nothing runs at start" "$(running)" "none"

# --- presses anywhere but the buttons are moves, every one clicks -------------------------
heard=$(clicks)
press 560 70 1
check "left button on the right face: the right clock runs" "$(running)" "right"
press 300 190 3
check "right button on the message: the left clock runs" "$(running)" "left"
press 150 70 2
check "middle button on the left face: no switch" "$(running)" "left"
press 320 80 1
check "left button on the background between face and buttons" "$(running)" "right"
press 20 200 3
check "right button on the background under the left face" "$(running)" "left"
check "a click for each of the five presses" "$(clicks)" "$((heard + 5))"
# Two presses 250 ms apart are a double click: the second press clicks too, everywhere.
for spot in "150 70 left face" "560 70 right face" "300 190 message" "20 200 background"; do
    set -- $spot
    x=$1 y=$2
    shift 2
    heard=$(clicks)
    "$xdrive" click "$window" "$x" "$y" 3 3@250
    check "a double click on the $*: two clicks" "$(clicks)" "$((heard + 2))"
done

# --- the buttons are never moves ------------------------------------------------------------
heard=$(clicks)
press 368 64 3
press 368 64 2
press 368 112 3
press 368 112 2
check "right and middle presses on the buttons: no switch" "$(running)" "left"
check "and no click" "$(clicks)" "$heard"
check "and no About and Help window" "$(inspect "About and Help" | head -c 6)" ""

# Return and keypad Enter press the focused button as Space does, from the window's opening.
for key in Return KP_Enter space; do
    press 300 190 3
    heard=$(clicks)
    "$xdrive" key "$window" "$key"
    check "$key on the focused Reset Clock: stopped at zero" \
        "$(running) $(control_at 0 0) $(control_at 424 0)" "none 00:00 00:00"
    check "Reset makes no click" "$(clicks)" "$heard"
done

# --- Help: one About and Help window, and the clock keeps running --------------------------
press 300 190 3
press 368 112 1
sleep 1
press 368 112 1
about=$(inspect "About and Help" | awk -F'\t' '$1 == "window" { print $2, $3, $4, $5, $6, $7 }')
check "Help, twice: one About and Help window, 394 x 459, fixed" "$about" "1 394 459 - - -"
check "the left clock runs on while it is open" "$(running)" "left"
check "Help makes no click" "$(clicks)" "$((heard + 1))"

# --- the program ends when its last window closes -------------------------------------------
"$xdrive" close "$window"
sleep 1
check "the clock window closed, the About and Help window open: still running" \
    "$(kill -0 "$pid" 2>/dev/null && echo yes) $(inspect Tempolino | head -c 6)" "yes "
about_window=$("$xdrive" find "About and Help" 5)
"$xdrive" close "$about_window"
wait_for_exit 10
check "the About and Help window closed: the program ended with status 0" "$status" "0"

echo "$failures failures"
[ "$failures" = 0 ]
