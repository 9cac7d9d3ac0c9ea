#!/usr/bin/env bash
# Runs under an X server (xvfb-run): starts PROGRAM with a fresh settings folder, waits for its
# main window, opens File, New (which loads default.xml from the program's folder and shows the
# connection dialog), cancels it, chooses File, Exit and expects exit status 0. Then, given the
# installed desktop entry as DESKTOP_ENTRY, opens a saved session through it as a double click
# does and connects it to a listener of its own.
set -euo pipefail
program=$1
desktop_entry=${2:-}
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT

chmod 700 "$config"
XDG_RUNTIME_DIR="$config" KESTRUNE_CONFIG_DIR="$config" SDL_AUDIODRIVER=dummy "$program" &
pid=$!

# Each wait is bounded: a window that never appears fails the check instead of hanging it.
find_window() {
  timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}
# The program's visible windows (Qt marks each with its process id).
window_count() {
  xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l
}
# Waits, at most 30 seconds, until more than $1 of the program's windows are visible.
wait_for_more_windows() {
  local deadline=$((SECONDS + 30))
  while [ "$(window_count)" -le "$1" ]; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}
fail() {
  echo "package-desktop-check: $1" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

main=$(find_window '^Kestrune') || fail "no main window appeared"
xwininfo -id "$main" | grep -q 'Map State: IsViewable' || fail "the main window is not mapped"
echo "main window $main is showing"

xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+n
dialog=$(find_window '^Connection$') ||
  fail "File, New showed no connection dialog (default.xml not found beside the program?)"
echo "File, New loaded default.xml and opened the connection dialog"
xdotool windowfocus --sync "$dialog"
xdotool key --clearmodifiers Escape

# The dialog is gone once only the main window is left; then File opens its menu, and only once the
# menu shows does x choose Exit.
deadline=$((SECONDS + 30))
while xdotool search --onlyvisible --name '^Connection$' >/dev/null 2>&1; do
  [ $SECONDS -lt $deadline ] || fail "the connection dialog did not close on Escape"
  sleep 0.1
done
xdotool windowfocus --sync "$main"
before=$(window_count)
xdotool key --clearmodifiers alt+f
wait_for_more_windows "$before" || fail "Alt+F opened no File menu"
xdotool key --clearmodifiers x
status=0
timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end after File, Exit"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "File, Exit ended the program with status 0"

[ -n "$desktop_entry" ] || exit 0

# A saved session naming a listener on this machine, opened through the desktop entry: the
# program shows the session's connection dialog, and Connect reaches the listener.
listener_port="$config/port"
python3 - "$listener_port" <<'PY' &
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
s.settimeout(60)
conn, _ = s.accept()
conn.close()
PY
listener=$!
deadline=$((SECONDS + 30))
until [ -s "$listener_port" ]; do
  [ $SECONDS -lt $deadline ] || fail "the test listener did not start"
  sleep 0.1
done
saved="$config/saved.xml"
sed -e "s|<Connection name=\"\" host=\"\" port=\"23\"/>|<Connection name=\"Saved\" host=\"127.0.0.1\" port=\"$(cat "$listener_port")\"/>|" \
  "$(dirname "$(readlink -f "$program")")/default.xml" >"$saved"
grep -q 'name="Saved"' "$saved" || fail "could not write the saved session"
XDG_RUNTIME_DIR="$config" KESTRUNE_CONFIG_DIR="$config" SDL_AUDIODRIVER=dummy \
  gio launch "$desktop_entry" "$saved"
dialog=$(find_window '^Connection$') || fail "opening the saved session showed no connection dialog"
pid=$(xdotool getwindowpid "$dialog")
echo "the desktop entry opened the saved session"
xdotool windowfocus --sync "$dialog"
xdotool key --clearmodifiers Return
timeout 30 tail --pid="$listener" -f /dev/null || fail "the session never connected to the listener"
wait "$listener" || fail "the test listener failed"
echo "the saved session connected to 127.0.0.1"
kill "$pid"
timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end"
