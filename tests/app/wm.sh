#!/usr/bin/env bash
# The program's windows under a real window manager, as the manager and a
# taskbar see them.
#
#   wm.sh JINGLER MAP_WATCH MANAGER [SCALE]
#
# MANAGER: openbox or fluxbox; SCALE: QT_SCALE_FACTOR, 1 by default, on a
# 1280 x 800 screen. Every window opens with its whole frame on the screen;
# the main window's design position, too low for the screen at scale 2, is
# moved up just far enough. Every dialog and message box, opened the way
# an operator opens it, must be
#   - typed _NET_WM_WINDOW_TYPE_DIALOG and transient for the main window (the
#     file dialog for the slot editor it was opened from);
#   - out of taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR);
#   - without maximise in the allowed actions where the manager sets them
#     (the file dialog aside: it may be resized and maximised),
#     and without minimise where the manager lets the program's hints count
#     (openbox gives every framed window minimise and iconifies a dialog's
#     whole family with it);
#   - above the main window while it runs, also after the main window was
#     asked to come to the front;
#   - mapped once and never unmapped while it is up, counted from the X
#     events (map_watch), and unmapped once when it is closed.
# The main window and the help window are normal windows of their own.
# Exit code 77: the tools or the manager are missing (the test is skipped).
set -uo pipefail

jingler="$1"
map_watch="$2"
manager="$3"
s="${4:-1}"  # design pixels to screen pixels
ui_scale="$s"
x_screen=1280x800x24
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
export QT_SCALE_FACTOR="$s"

need xprop xwininfo "$manager"
start_x
start_sound

"$map_watch" >"$work/events.log" 2>&1 &
pids+=($!)
wait_until 5 grep -q ready "$work/events.log" || fail "map_watch did not start"

case "$manager" in
  openbox) start_wm openbox --sm-disable ;;
  fluxbox) start_wm fluxbox -no-slit -no-toolbar ;;
  *) fail "unknown manager $manager" ;;
esac

# On a failure, the screen as it was, for a person to look at, where
# JINGLER_WM_SHOTS names a folder.
if [ -n "${JINGLER_WM_SHOTS:-}" ]; then
  fail() { import -window root "$JINGLER_WM_SHOTS/$manager-fail.png" 2>/dev/null; echo "FAIL: $*" >&2; exit 1; }
fi

# FRAME_LEFT ... FRAME_BOTTOM: the outer edges of window $1's frame, from its
# client area and the manager's _NET_FRAME_EXTENTS (left, right, top, bottom).
frame_of() {
  window_geometry "$1"
  local extents l r t b
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)"
  read -r l r t b <<<"${extents:-0 0 0 0}"
  FRAME_LEFT=$((X - l)) FRAME_TOP=$((Y - t))
  FRAME_RIGHT=$((X + WIDTH + r)) FRAME_BOTTOM=$((Y + HEIGHT + b))
}
# Window $1 (named $2) has its whole frame on the 1280 x 800 screen.
expect_on_screen() {
  wait_until 3 sh -c "xprop -id $1 _NET_FRAME_EXTENTS | grep -q =" || true
  frame_of "$1"
  [ "$FRAME_LEFT" -ge 0 ] && [ "$FRAME_TOP" -ge 0 ] && [ "$FRAME_RIGHT" -le 1280 ] && [ "$FRAME_BOTTOM" -le 800 ] ||
    fail "$2 runs off the screen: frame $FRAME_LEFT,$FRAME_TOP to $FRAME_RIGHT,$FRAME_BOTTOM"
}

hex() { printf '0x%x' "$1"; }
count() { grep -c "^$1 $2\$" "$work/events.log"; }
prop() { xprop -id "$1" "$2" 2>/dev/null; }

# The window ids in the manager's stacking order, bottom first, in hex.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
above() {  # $1 is stacked above $2
  local order i=0 pos1=-1 pos2=-1 id
  order="$(stacking)"
  for id in $order; do
    [ "$((id))" -eq "$1" ] && pos1=$i
    [ "$((id))" -eq "$2" ] && pos2=$i
    i=$((i + 1))
  done
  [ "$pos1" -gt "$pos2" ] && [ "$pos2" -ge 0 ]
}

results=()
# Checks the dialog captioned $1 now on screen, transient for window $2. A
# third argument "sizeable" is for the file dialog, which the operator may
# resize and maximise.
check_dialog() {
  local name="$1" owner="$2" sizeable="${3:-}" id type transient state actions
  wait_until 5 window_named "$name" || fail "no window \"$name\""
  id="$(window_id "$name")"
  type="$(prop "$id" _NET_WM_WINDOW_TYPE)"
  [[ "$type" == *"= _NET_WM_WINDOW_TYPE_DIALOG"* ]] || fail "\"$name\" is not typed a dialog: $type"
  transient="$(prop "$id" WM_TRANSIENT_FOR)"
  [[ "$transient" == *"# $(hex "$owner")" ]] || fail "\"$name\" is not transient for $(hex "$owner"): $transient"
  state="$(prop "$id" _NET_WM_STATE)"
  [[ "$state" == *_NET_WM_STATE_SKIP_TASKBAR* ]] || fail "\"$name\" may be listed in a taskbar: $state"
  actions="$(prop "$id" _NET_WM_ALLOWED_ACTIONS)"
  [ -n "$sizeable" ] || [[ "$actions" != *MAXIMIZE* ]] || fail "\"$name\" may be maximised: $actions"
  if [ "$manager" != openbox ]; then
    [[ "$actions" != *MINIMIZE* ]] || fail "\"$name\" may be minimised: $actions"
  fi
  # The operator brings the main window forward: the dialog stays above it.
  xdotool windowraise "$main_id" 2>/dev/null
  xdotool windowactivate "$main_id" 2>/dev/null
  sleep 1.2
  above "$id" "$main_id" || fail "\"$name\" is below the main window: $(stacking)"
  window_named "$name" || fail "\"$name\" went away"
  local maps unmaps
  maps="$(count map "$(hex "$id")")"
  unmaps="$(count unmap "$(hex "$id")")"
  [ "$maps" -eq 1 ] && [ "$unmaps" -eq 0 ] ||
    fail "\"$name\" mapped $maps times and unmapped $unmaps times while up: $(grep "$(hex "$id")" "$work/events.log" | tr '\n' ' ')"
  expect_on_screen "$id" "\"$name\""
  dialog_id="$id"
  results+=("\"$name\": dialog, transient for $(hex "$owner"), skips the taskbar, above the main window, mapped once; actions: ${actions#*= }")
}
# Once $1 (the id of the dialog captioned $2) is closed: unmapped once.
check_closed() {
  wait_until 5 window_gone "$2" || fail "\"$2\" did not close"
  sleep 0.3
  [ "$(count unmap "$(hex "$1")")" -eq 1 ] || fail "\"$2\" unmapped $(count unmap "$(hex "$1")") times on closing"
  [ "$(count map "$(hex "$1")")" -eq 1 ] || fail "\"$2\" mapped again on closing"
}

start_jingler
wait_until 10 window_named About || fail "no About box; stderr: $(cat "$work/err.log")"
main_window_geometry
expect_on_screen "$main_id" "the main window"
# The design position (201, 108) stands unless the frame would leave the
# screen; then it moves up just far enough. Scaled, a one-pixel frame edge is
# a fraction of a logical pixel: the places may be off by s - 1 pixels.
near() { [ $(($1 - $2)) -le $((s - 1)) ] && [ $(($2 - $1)) -le $((s - 1)) ]; }
frame_of "$main_id"
near "$FRAME_LEFT" $((201 * s)) || fail "the main window moved sideways: frame left $FRAME_LEFT"
if [ $((108 * s + FRAME_BOTTOM - FRAME_TOP)) -le 800 ]; then
  near "$FRAME_TOP" $((108 * s)) || fail "the main window left its design position: frame top $FRAME_TOP"
else
  near "$FRAME_BOTTOM" 800 || fail "the main window moved further than needed: frame bottom $FRAME_BOTTOM"
fi
results+=("main window: normal, frame $FRAME_LEFT,$FRAME_TOP to $FRAME_RIGHT,$FRAME_BOTTOM at scale $s")
main_type="$(prop "$main_id" _NET_WM_WINDOW_TYPE)"
[[ "$main_type" == *"= _NET_WM_WINDOW_TYPE_NORMAL"* ]] || fail "the main window is not a normal window: $main_type"
[[ "$(prop "$main_id" WM_TRANSIENT_FOR)" != *"window id"* ]] || fail "the main window is transient"
[[ "$(prop "$main_id" _NET_WM_STATE)" != *SKIP_TASKBAR* ]] || fail "the main window is kept out of the taskbar"

check_dialog About "$main_id"
activate_window "$dialog_id"; xdotool key Return
check_closed "$dialog_id" About
main_window_geometry

# The slot editor, its file dialog, and the warning about a file that is no
# wave.
printf 'not a wave\n' >"$work/NOTWAVE.WAV"
click_main 220 28
check_dialog "Edit Button Settings" "$main_id"
editor="$dialog_id"
window_geometry "$editor"
xdotool mousemove "$((X + 160 * s))" "$((Y + 24 * s))" click --repeat 2 --delay 80 1
check_dialog "Load Wave File" "$editor" sizeable
files="$dialog_id"
activate_window "$files"
xdotool type --delay 5 "$work/NOTWAVE.WAV"
xdotool key Return
check_closed "$files" "Load Wave File"
# The editor may take a moment to take input again after the file dialog:
# a click that found it not ready is given once more, as load_slot does.
window_geometry "$editor"
for try in 1 2; do
  sleep 0.5
  activate_window "$editor"
  xdotool mousemove "$((X + 56 * s))" "$((Y + 116 * s))" click 1
  wait_until 4 window_gone "Edit Button Settings" && break
done
check_closed "$editor" "Edit Button Settings"
wait_until 5 sh -c "xdotool search --onlyvisible --name . | while read -r w; do xprop -id \$w _NET_WM_WINDOW_TYPE; done | grep -q DIALOG" ||
  fail "no warning about the file that is no wave"
warning_name="$(for w in $(xdotool search --onlyvisible --name .); do
  if prop "$w" _NET_WM_WINDOW_TYPE | grep -q DIALOG; then xdotool getwindowname "$w"; fi; done | head -n1)"
check_dialog "$warning_name" "$main_id"
activate_window "$dialog_id"; xdotool key Return
check_closed "$dialog_id" "$warning_name"

# "Config." > "Mixer", "Form" > "Mixer" and "Form" > "Clear", each closed
# with Esc, or Return where OK is the only button.
menu_item() {  # menu $1 (0 Form, 1 Config.), keys to the item
  focus_main
  open_menu_bar
  if (($1 > 0)); then xdotool key Right; fi
  shift
  xdotool key "$@" Return
}
for dialog in "Mixer Settings|1|Up|Escape" "Mixer Version|0|Up Up Up|Return" "CONFIRM|0|Down Down|Escape"; do
  IFS='|' read -r name menu keys close <<<"$dialog"
  # shellcheck disable=SC2086
  menu_item "$menu" $keys
  check_dialog "$name" "$main_id"
  activate_window "$dialog_id"; xdotool key "$close"
  check_closed "$dialog_id" "$name"
done

# F1 opens the help window: a normal window of its own.
focus_main
xdotool key F1
wait_until 5 sh -c 'xdotool search --onlyvisible --name "^Jingler Help" >/dev/null' || fail "F1 opened no help window"
help_id="$(xdotool search --onlyvisible --name "^Jingler Help" | head -n1)"
help_type="$(prop "$help_id" _NET_WM_WINDOW_TYPE)"
[[ "$help_type" == *"= _NET_WM_WINDOW_TYPE_NORMAL"* ]] || fail "the help window is not a normal window: $help_type"
[[ "$(prop "$help_id" WM_TRANSIENT_FOR)" != *"window id"* ]] || fail "the help window is transient"
expect_on_screen "$help_id" "the help window"
results+=("help window: normal, not transient")

for r in "${results[@]}"; do echo "$manager x$s: $r"; done
exit 0
