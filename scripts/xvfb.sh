# Sourced: start_xvfb starts a private X server and exports DISPLAY;
# stop_xvfb stops it and the wineserver started on it. XVFB_SCREEN sets the
# screen's size and depth (1280x1024x24 unless set).
start_xvfb() {
    XVFB_FD_FILE=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$XVFB_FD_FILE" 2>/dev/null &
    XVFB_PID=$!
    i=0
    while [ ! -s "$XVFB_FD_FILE" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    [ -s "$XVFB_FD_FILE" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=:$(head -n 1 "$XVFB_FD_FILE")
    rm -f "$XVFB_FD_FILE"
}
stop_xvfb() {
    [ -n "${WINESERVER_FOREIGN:-}" ] || wineserver -k 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}

# start_wineserver NAME: a persistent Wine server for the prefix, serving the
# display start_xvfb made. A server that already runs for the prefix (the
# program, a benchmark or another test run from this tree still open) is
# left alone, and NAME stops with a word of what to do: its display is not
# ours, and ending it would close whatever it serves.
start_wineserver() {
    wineserver_running || { wineserver -p && return 0; }
    WINESERVER_FOREIGN=1
    cat >&2 <<EOF
$1: a Wine server already runs for $WINEPREFIX
(the program, a benchmark or another test run from this tree is still open).
Close that program, or end its server with
    WINEPREFIX=$WINEPREFIX wineserver -k
and run $1 again.
EOF
    return 1
}

# wineserver_running: whether a Wine server runs for the prefix; starts none.
wineserver_running() {
    timeout 2 wineserver -w >/dev/null 2>&1
    [ $? -eq 124 ]
}
