#!/usr/bin/env bash
# Checks of the installed program: the build tree is installed into a
# staging folder (DESTDIR, prefix /usr) and the staged files are checked and
# run from there, which is also what a moved prefix looks like.
#
#   install.sh BUILD_DIR CASE
#
# CASE:
#   layout     every file where the desktop and the program look for it
#   validate   the desktop entry and the AppStream metainfo pass their
#              validators (skipped where those are missing)
#   cli        --version and --help answer without a display; an unknown
#              option or an argument is a usage error (2); without a
#              display, a dead Wayland socket included, one line and 1
#   mime       a board file is application/x-jingler-board for xdg-mime,
#              by name and by content, and opens with the program
#   f1         under Xvfb, reachable only on its abstract socket: F1 opens
#              the help window; with the help file gone, F1 says so once
#   deb        cpack makes a .deb with a stripped program, Depends from the
#              shared libraries and the Recommends; lintian, where it is
#              installed, finds no error
#   no-test-deps  with BUILD_TESTING off, the project configures while
#              GoogleTest and Google Benchmark cannot be found
# Exit code 77: the tools this case needs are missing (the test is skipped).
set -uo pipefail

build="$1"
case_name="$2"
id=io.github.jingler.Jingler

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/harness.sh"
session_begin install

if [ "$case_name" = no-test-deps ]; then
  source_dir="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
  off=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
  cmake -S "$source_dir" -B "$work/off" -DBUILD_TESTING=OFF "${off[@]}" >"$work/off.log" 2>&1 ||
    fail "BUILD_TESTING=OFF does not configure without the test libraries: $(tail -20 "$work/off.log")"
  # The check itself: with the tests on, the same configuration must fail.
  cmake -S "$source_dir" -B "$work/on" "${off[@]}" >"$work/on.log" 2>&1 &&
    fail "the tests configured without GoogleTest: the check proves nothing"
  echo "ok: $case_name"
  exit 0
fi

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  fail "install failed: $(cat "$work/install.log")"
usr="$stage/usr"
jingler="$usr/bin/jingler"

# The width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

# The value of `key` in the desktop entry.
desktop_value() { sed -n "s/^$1=//p" "$usr/share/applications/$id.desktop"; }

case "$case_name" in
  layout)
    for f in bin/jingler share/jingler/JINGLER.HLP share/man/man1/jingler.1.gz \
             share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
             share/icons/hicolor/scalable/apps/$id.svg \
             share/doc/jingler/copyright share/doc/jingler/changelog.gz; do
      [ -f "$usr/$f" ] || fail "missing /usr/$f"
    done
    [ -x "$jingler" ] || fail "/usr/bin/jingler is not executable"
    extra="$(cd "$usr/bin" && ls | grep -vx jingler)"
    [ -z "$extra" ] || fail "/usr/bin holds more than the program: $extra"
    for size in 16 22 24 32 48 64 128 256; do
      png="$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
      [ -f "$png" ] || fail "missing the ${size} px icon"
      [ "$(png_size "$png")" = "${size}x${size}" ] || fail "the ${size} px icon is $(png_size "$png")"
    done
    for key in Icon StartupWMClass; do
      [ "$(desktop_value $key)" = "$id" ] || fail "the desktop entry's $key is '$(desktop_value $key)'"
    done
    [ "$(desktop_value Exec)" = "jingler %f" ] || fail "the desktop entry runs '$(desktop_value Exec)'"
    [ "$(desktop_value MimeType)" = "application/x-jingler-board;" ] ||
      fail "the desktop entry opens '$(desktop_value MimeType)'"
    [ -f "$usr/share/mime/packages/$id.xml" ] || fail "missing the board files' MIME type"
    grep -q "<mediatype>application/x-jingler-board</mediatype>" "$usr/share/metainfo/$id.metainfo.xml" ||
      fail "the metainfo does not provide the board type"
    grep -q "<id>$id</id>" "$usr/share/metainfo/$id.metainfo.xml" || fail "the metainfo has another id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
      "$usr/share/metainfo/$id.metainfo.xml" || fail "the metainfo launches another desktop entry"
    if command -v groff >/dev/null; then
      warnings="$(gzip -dc "$usr/share/man/man1/jingler.1.gz" | groff -man -ww -z 2>&1)"
      [ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
    fi
    ;;

  validate)
    need desktop-file-validate appstreamcli
    desktop-file-validate "$usr/share/applications/$id.desktop" ||
      fail "desktop-file-validate rejects the desktop entry"
    appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" ||
      fail "appstreamcli rejects the metainfo"
    ;;

  cli)
    nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE)
    # argument | exit code | stdout holds | stderr holds
    while IFS='|' read -r arg code out err; do
      "${nodisplay[@]}" "$jingler" $arg >"$work/out" 2>"$work/err"
      got=$?
      what="jingler $arg"
      [ "$got" -eq "$code" ] || fail "$what: exit code $got, not $code; stderr: $(cat "$work/err")"
      if [ -n "$out" ]; then grep -q -- "$out" "$work/out" || fail "$what: stdout lacks '$out': $(cat "$work/out")"
      else [ ! -s "$work/out" ] || fail "$what: prints on stdout: $(cat "$work/out")"; fi
      if [ -n "$err" ]; then grep -q -- "$err" "$work/err" || fail "$what: stderr lacks '$err': $(cat "$work/err")"
      else [ ! -s "$work/err" ] || fail "$what: prints on stderr: $(cat "$work/err")"; fi
    done <<'CASES'
--version|0|^Jingler 1.0$|
-v|0|^Jingler 1.0$|
--help|0|^Usage: jingler \[options\]|
--help|0|--version|
--help|0|^  -h, --help            Show this help and exit\.$|
--help|0|^  --osc-port <PORT>     Take OSC commands over UDP on PORT (on 127\.0\.0\.1 unless$|
--help|0|^                        --osc-address)\.$|
--frobnicate|2||^Usage: jingler
--frobnicate|2||Unknown option 'frobnicate'
-platform|2||^Usage: jingler
take1.wav|2||unexpected argument 'take1.wav'
a.jingler b.jingler|2||unexpected argument
--help|0|BOARD.jingler|
CASES
    # Without a display: one line and 1, also where WAYLAND_DISPLAY names
    # a socket nobody listens on (Qt would abort).
    mkdir -p "$work/run" && chmod 700 "$work/run"
    python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1])' "$work/run/wayland-dead" 2>/dev/null ||
      : >"$work/run/wayland-dead"
    for wayland in "" wayland-dead "$work/run/nowhere"; do
      "${nodisplay[@]}" XDG_RUNTIME_DIR="$work/run" ${wayland:+WAYLAND_DISPLAY=$wayland} \
        "$jingler" >"$work/out" 2>"$work/err"
      got=$?
      what="WAYLAND_DISPLAY='$wayland'"
      [ "$got" -eq 1 ] || fail "$what: exit code $got, not 1; stderr: $(cat "$work/err")"
      [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: stderr is not one line: $(cat "$work/err")"
      grep -q "^jingler: no display" "$work/err" || fail "$what: stderr: $(cat "$work/err")"
    done
    ;;

  mime)
    # The staged install's MIME database, as a desktop builds it: a board
    # file is a Jingler board by its name, and by its content without one;
    # the program's desktop entry opens it.
    need update-mime-database xdg-mime
    mkdir -p "$work/data/mime/packages" "$work/data/applications"
    cp "$usr/share/mime/packages/$id.xml" "$work/data/mime/packages/"
    cp "$usr/share/applications/$id.desktop" "$work/data/applications/"
    update-mime-database "$work/data/mime" >"$work/mime.log" 2>&1 || fail "update-mime-database: $(cat "$work/mime.log")"
    # By name: a board written by hand, its version last, where the content
    # rule does not look; by content: the program's own order.
    printf '{\n  "mixer": {"rate_khz": 11, "stereo": false},\n  "timed_loop": {"slot": null},\n  "slots": [],\n  "jingler_board": 1\n}\n' \
      >"$work/show.jingler"
    printf '{\n  "jingler_board": 1,\n  "slots": []\n}\n' >"$work/show-without-suffix"
    export XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/data" XDG_CONFIG_HOME="$work/config"
    for file in show.jingler show-without-suffix; do
      got="$(xdg-mime query filetype "$work/$file")"
      [ "$got" = application/x-jingler-board ] || fail "xdg-mime takes $file for '$got'"
    done
    got="$(xdg-mime query default application/x-jingler-board)"
    [ "$got" = "$id.desktop" ] || fail "boards open with '$got', not the program"
    ;;

  f1)
    # Only the abstract socket: no TCP, no socket file under /tmp/.X11-unix.
    # No reset when the last client leaves: a resetting server refuses the
    # next connection for a moment.
    start_x -nolisten unix -noreset
    [ ! -e "/tmp/.X11-unix/X${DISPLAY#:}" ] || echo "note: Xvfb made a socket file as well"
    export SDL_AUDIODRIVER=dummy

    at_least() { [ "$(window_count "$1")" -ge "$2" ]; }
    exactly() { [ "$(window_count "$1")" -eq "$2" ]; }
    # Starts the staged program, closes the About box, presses F1 in the
    # main window.
    start_and_press_f1() {
      start_jingler
      close_about_box
      main="$(window_id Jingler)"
      activate_window "$main"
      sleep 0.3
      xdotool key F1
    }

    start_and_press_f1
    # The desktop matches the window to its entry by the window's class.
    if command -v xprop >/dev/null; then
      xprop -id "$main" WM_CLASS | grep -q "\"$id\"" ||
        fail "the main window's class is not $id: $(xprop -id "$main" WM_CLASS)"
    fi
    wait_until 5 at_least '^Jingler Help' 1 ||
      fail "F1 showed no help window; stderr: $(cat "$work/err.log")"
    kill "$jingler_pid"

    # The same program without its help file: one box saying so.
    rm "$usr/share/jingler/JINGLER.HLP"
    start_and_press_f1
    wait_until 5 at_least '^Jingler$' 2 || fail "F1 without the help file showed no message"
    sleep 0.5
    exactly '^Jingler$' 2 || fail "more than one message box"
    xdotool key Return
    wait_until 3 exactly '^Jingler$' 1 || fail "Return did not close the message box"
    sleep 0.5
    exactly '^Jingler$' 1 || fail "a second message box followed the first"
    exactly '^Jingler Help' 0 || fail "a help window appeared without a help file"
    kill "$jingler_pid"
    ;;

  deb)
    need dpkg-deb dpkg-shlibdeps file
    (cd "$work" && cpack -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake") \
      >"$work/cpack.log" 2>&1 || fail "cpack failed: $(tail -20 "$work/cpack.log")"
    deb="$(ls "$work"/deb/jingler_*.deb)"
    [ -f "$deb" ] || fail "cpack made no .deb: $(tail -20 "$work/cpack.log")"
    field() { dpkg-deb -f "$deb" "$1"; }
    for lib in libqt6widgets6 libsdl2-2.0-0 libsndfile1 libsoxr0 libc6 fonts-liberation; do
      field Depends | grep -q "$lib" || fail "Depends lacks $lib: $(field Depends)"
    done
    [ "$(field Recommends)" = "pulseaudio | pipewire-pulse, qt6-wayland" ] ||
      fail "Recommends: $(field Recommends)"
    dpkg-deb -x "$deb" "$work/unpacked"
    file "$work/unpacked/usr/bin/jingler" | grep -q ", stripped" || fail "the program is not stripped"
    [ -f "$work/unpacked/usr/share/doc/jingler/copyright" ] || fail "no copyright file"
    if command -v lintian >/dev/null; then
      lintian "$deb" >"$work/lintian.log" 2>&1
      grep -q "^E:" "$work/lintian.log" && fail "lintian errors: $(grep "^E:" "$work/lintian.log")"
      cat "$work/lintian.log"
    else
      echo "note: no lintian here"
    fi
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
