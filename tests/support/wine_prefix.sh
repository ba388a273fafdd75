#!/bin/sh
# SPDX-License-Identifier: MIT
# A private Wine prefix for the Windows tests, in $TEMPOLINO_WINE_DIR, touching no other:
# - sound through Wine's ALSA driver into a file PCM whose writes are appended to
#   $TEMPOLINO_WINE_DIR/sound.raw, where a test can count the clicks;
# - the faces the program names mapped to the Liberation fonts, as on Windows.
# Usage: wine_prefix.sh start|stop
set -u
: "${TEMPOLINO_WINE_DIR:?}"
dir=$TEMPOLINO_WINE_DIR
export WINEPREFIX="$dir/prefix" HOME="$dir/home"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "${1:-}" in
start)
    [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    rm -rf "$dir"
    mkdir -p "$HOME"
    cat >"$HOME/.asoundrc" <<ASOUND
pcm.!default {
    type file
    slave.pcm "null"
    file "| cat >> $dir/sound.raw"
    format "raw"
}
ASOUND
    wineboot -i >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
    wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f >/dev/null 2>&1
    # Wine 10 tries its Wayland driver first; the tests' displays are X servers.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
    for face in "Times New Roman|Liberation Serif" "MS Sans Serif|Liberation Sans"; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${face%%|*}" \
            /d "${face#*|}" /f >/dev/null 2>&1
    done
    wineserver -w
    exit 0
    ;;
stop)
    [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    exit 0
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
