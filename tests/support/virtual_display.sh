#!/bin/sh
# Runs a command on a private virtual X display: virtual_display.sh SCREEN
# COMMAND [ARGS...], SCREEN as WIDTHxHEIGHTxDEPTH. QZ_XVFB_OPTIONS adds
# options of the server's own (-extension MIT-SHM: a server without shared
# memory, as a remote one is). The command finds the server's process in
# QZ_XVFB_PID (a case may end the server under the program). Exits 77
# without Xvfb.
#
# Tests start many of these at once. A display number chosen here, the
# lowest free one (as `xvfb-run -a` does) or one drawn at random, can be
# taken by another start in the meantime; the server then refuses it, but
# the number answers all the same, the other test's server, and this test
# runs there until that test ends and takes its server with it. So the
# server chooses: it takes a number no other server holds and writes it
# when clients can connect (-displayfd). The server does not reset when its
# last client leaves (-noreset): a client connecting during a reset is
# refused, and a test's screenshots and probes come and go between its
# clients.
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is missing: X11 tests skipped"; exit 77; }
. "$(dirname "$0")/stop_server.sh"
screen=$1
shift
folder=$(mktemp -d) || exit 1
server=
trap '[ -n "$server" ] && stop_server $server; rm -rf "$folder"' EXIT
trap 'exit 143' TERM INT HUP
reachable() {  # display
  if command -v xwd >/dev/null 2>&1; then xwd -display ":$1" -root -silent >/dev/null 2>&1; else true; fi
}
for attempt in 1 2 3 4 5; do
  : >"$folder/display"
  # shellcheck disable=SC2086 # the options are words of their own
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset ${QZ_XVFB_OPTIONS:-} 3>"$folder/display" >"$folder/server.log" 2>&1 &
  server=$!
  i=0
  while ! grep -q . "$folder/display" && [ $i -lt 300 ] && kill -0 $server 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
  done
  display=$(head -n 1 "$folder/display")
  if [ -n "$display" ] && kill -0 $server 2>/dev/null && reachable "$display"; then
    DISPLAY=":$display" QZ_XVFB_PID=$server "$@"
    exit
  fi
  stop_server $server
  server=
done
echo "no virtual X server would start:" >&2
cat "$folder/server.log" >&2
exit 1
