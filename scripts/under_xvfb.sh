#!/bin/sh
# Runs a test program on an X server of its own (Xvfb through xvfb-run, which
# picks a free display number), for the tests whose faults show only where a
# window system hands out focus and activation. QT_QPA_PLATFORM=xcb comes
# from the test's environment. Where xvfb-run is missing, or the toolkit's
# xcb platform does not load on the server, the test is skipped with the
# reason, in the words Qt Test uses for a skip.
name=${KELZO_TEST:-${1##*/}}
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIP   : $name: needs an X server, and xvfb-run is not installed (package xvfb)"
  exit 0
fi
exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" sh -c '
  name=$1; shift
  # Listing the test functions builds the application on the X server, so
  # a platform that does not load shows here.
  if ! probe=$("$1" -functions 2>&1 >/dev/null); then
    case "$probe" in
      *"platform plugin"*|*"could not connect to display"*)
        echo "SKIP   : $name: the Qt xcb platform does not load on Xvfb here:"
        echo "$probe" | head -n 5
        exit 0 ;;
    esac
  fi
  exec "$@"' under_xvfb "$name" "$@"
