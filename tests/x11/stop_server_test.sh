#!/bin/sh
# A virtual X server that misses the TERM sent to it at the end of a test
# must still go, or the test waits on it until its time runs out: stand-ins
# here miss the first TERM, or every TERM.
. "$(cd "$(dirname "$0")" && pwd)/../support/stop_server.sh"
fail=0
check() {  # name, stand-in's script, the signal that must end it
  sh -c "$2" &
  pid=$!
  sleep 0.2
  stop_server $pid
  status=$?
  if kill -0 $pid 2>/dev/null; then
    echo "$1: still running"; fail=1
  elif [ $status -ne $((128 + $3)) ]; then
    echo "$1: ended with status $status, not by signal $3"; fail=1
  else
    echo "$1: stopped"
  fi
}
# A server that hears a TERM goes by it, not by the kill that waits for a
# deaf one (a bound on the time taken would fail on a busy machine).
check "a server that hears TERM" 'while :; do sleep 0.05; done' 15
check "a server that misses the first TERM" 'trap "trap - TERM" TERM; while :; do sleep 0.05; done' 15
check "a server that misses every TERM" 'trap "" TERM; while :; do sleep 0.05; done' 9
exit $fail
